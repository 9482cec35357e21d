/*
 * Sorts the name table by filling the shared arrayRequest and handing it to sortRange; a negative
 * code becomes a message, a wait for a key and the end of the run, so alphabetizeNames returns
 * only when the sort gave no such code.
 */
#include "table/alphabetize.h"

#include "platform/console.h"
#include "platform/exit_status.h"
#include "run/end_run.h"
#include "run/phase_message.h"
#include "screen/key_input.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

const char* sortFailureText(int code) {
  switch (code) {
    case -1:
      return "Array unsuitable for sorting.";
    case -2:
      return "Not enough memory.";
    case -3:
      return "Insufficient workspace allocated.";
    case -4:
      return "Arrary bounds error.";
    default:
      return "Unidentified error in sorting.";
  }
}

}  // namespace

void reportSortFailure(int code, bool clearScreenFirst) {
  if (clearScreenFirst) clearScreen();
  writeLine(sortFailureText(code));
  writeLine("");
  // No line end after the last line, so the screen does not scroll.
  writeText("Hit any key to continue.");
  readKey();
  endRun(kExitStopped);
}

int16_t sortNamesAlphabetically(RunState& state) {
  // arrayRequest is shared, so its range and key are set right before sortRange reads them;
  // another request filled in between would redirect the sort.
  requestNameKey(state.tableHandle, state.nameCount);
  return sortRange(arrayRequest);
}

void alphabetizeNames(RunState& state) {
  showPhaseMessage(state, kAlphabetizingMessage);
  const int16_t code = sortNamesAlphabetically(state);
  // With code -3, for example, the phase screen is cleared, "Insufficient workspace allocated." is
  // shown, and control never comes back here.
  if (code < 0) reportSortFailure(code, true);
}

}  // namespace kinlex
