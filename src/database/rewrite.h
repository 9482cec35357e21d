// Writing INDIV2.NEW and MARR2.NEW: copies of the old files in which every
// name reference carries the new number of its name and the value fields
// are normalized. The table must be in old-file order with every newNumber
// given (assignNewNumbers).
#pragma once

#include <cstdint>
#include <vector>

#include "run/run_state.h"

namespace kinlex {

// The new value of name reference r: 0 above nameCount, otherwise the
// newNumber of entry r (entry 0 gives 0).
uint16_t mapReference(RunState& state, uint32_t r);

// The new record for an old one. A record marked deleted is copied as it
// is; otherwise the references are mapped, the value fields normalized and
// every other byte copied. Each reference above nameCount is counted in
// state.summary.clearedReferences.
void buildIndividualRecord(RunState& state, const uint8_t* oldRecord, uint8_t* newRecord);
void buildMarriageRecord(RunState& state, const uint8_t* oldRecord, uint8_t* newRecord);

// Phase "Establishing the new INDIV2.DAT" / "Establishing the new MARR2.DAT".
// The new file is emptied when opened, so nothing of an earlier run stays
// in it; record 1 is the old header record unchanged, then one new record
// per stated item. The new file's size is checked before the phase
// ends; the replacement forces it to disk. Every failure ends the run with a message naming
// the file, after the .NEW files begun so far are removed; the .DAT files
// are only read.
void rewriteIndividuals(RunState& state);
void rewriteMarriages(RunState& state);

// mapReference for every reference 0..65535, worked out once from the
// table, which does not change while the files are rewritten: made, it
// leaves workEntry holding entry nameCount (or entry 65,535), as mapping
// every reference in turn leaves it.
class NewNumberTable {
 public:
  explicit NewNumberTable(RunState& state);
  // The new value of every reference 0..65535, by reference.
  const uint16_t* numbers() const { return numbers_.data(); }

 private:
  std::vector<uint16_t> numbers_;
};

// The same phases with the new numbers worked out beforehand: they read
// nothing of the table, which may then change while they run.
void rewriteIndividuals(RunState& state, const NewNumberTable& numbers);
void rewriteMarriages(RunState& state, const NewNumberTable& numbers);

}  // namespace kinlex
