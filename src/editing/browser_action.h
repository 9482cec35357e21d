// What a browser's key handler asks its loop to do next.
#pragma once

namespace kinlex {

enum class BrowserAction {
  Handled,     // done (at most a repaint of two cells); read the next key
  RedrawPage,  // draw the page again from the browser's pageFirst
  Leave,       // Esc: back to the driver
  Quit,        // Alt-F5: end the program
};

}  // namespace kinlex
