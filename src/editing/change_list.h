// The change list CHANGES.LST: one 4-byte record (oldRef, newRef, each low
// byte first) per replacement or deletion marked in the name browser. The
// number of live records is state.changeCount, kept in memory only; records
// beyond it (left by a run that did not finish) are never read.
#pragma once

#include <cstdint>

#include "run/run_state.h"

namespace kinlex {

struct ChangeRecord {
  uint16_t oldRef = 0;  // the replaced or deleted name; 0 = withdrawn
  uint16_t newRef = 0;  // the replacement; 0 = deletion
};

// What a record does to a table of nameCount entries as the rebuild applies
// it (its references table indices or old numbers alike: both run
// 1..nameCount).
struct AppliedChange {
  int32_t entry = 0;      // oldRef; 0 when it changes none: withdrawn, or past the table
  int32_t changedTo = 0;  // newRef; 0 for a deletion, and for a replacement past the table
};
AppliedChange appliedChange(const ChangeRecord& change, int32_t nameCount);

// Opens DataPath + "CHANGES.LST" for record access (created when absent,
// existing bytes kept) into state.changeList; changeCount becomes 0. A
// failure ends the run with a message; the database files are untouched.
void openChangeList(RunState& state);

// Writes record k. A failure ends the run with a message.
void writeChange(RunState& state, int32_t k, uint16_t oldRef, uint16_t newRef);

// Reads record k. A failure ends the run with a message.
ChangeRecord readChange(RunState& state, int32_t k);

// Rewrites every live record from table indices to the names' oldNumber
// values; withdrawn records stay as they are. The table must still be in
// the browser's order.
void convertChangeList(RunState& state);

// Closes the change list when open and deletes the file when it exists. A
// failure ends the run with a message.
void deleteChangeList(RunState& state);
// Alt-F5 in either browser: the screen cleared in screenColours, the change
// list closed and deleted, the end of the run. The database files are
// untouched; dictionary lines already added stay.
[[noreturn]] void quitEditing(RunState& state);

}  // namespace kinlex
