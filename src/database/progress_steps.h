// ProgressSteps lives with the progress display it serves, in
// run/progress_steps.h, where the loading below this folder can use it too.
#pragma once

#include "run/progress_steps.h"
