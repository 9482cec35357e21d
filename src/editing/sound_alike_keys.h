// The name browser's keys for sound-alike names: F2 lists the names that
// sound or look like the highlighted one and replaces it by the one chosen;
// F4 goes on to the next likely misspelling.
#pragma once

#include "editing/browser_action.h"
#include "editing/name_browser.h"
#include "run/run_state.h"

namespace kinlex {

// F2: the list of sound-alikes; Enter on one replaces the highlighted name
// by it as typing its text would. With none, the status line says so.
BrowserAction showSoundAlikes(RunState& state, NameBrowser& browser);

// F4: the highlight to the next likely misspelling in table order
// (editing/sound_alikes.h), wrapping; the status line names the name it
// likely stands for, or says that there is none.
BrowserAction goToNextMisspelling(RunState& state, NameBrowser& browser);

}  // namespace kinlex
