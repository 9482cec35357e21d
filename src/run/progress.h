// The progress display of the long phases: a ruler on row 24, the percentage
// and a bar on row 25.
#pragma once

#include <cstdint>

namespace kinlex {

void startProgress();
// Step `step` of `total`; nothing when total is not above 0. Also acts on a
// termination signal that arrived meanwhile.
void showProgress(int32_t step, int32_t total);

}  // namespace kinlex
