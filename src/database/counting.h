// Counting how often each name is referred to by individuals and marriages.
// The table is still in name-file order: reference r addresses entry r.
#pragma once

#include <cstdint>

#include "run/run_state.h"

namespace kinlex {

// individualCount and marriageCount from the headers of INDIV2.DAT and
// MARR2.DAT. Runs under the loading phase's screen and draws nothing.
void readRecordCounts(RunState& state);

// Phase "Search each individual and count the names": the 24 references of
// every individual not marked deleted. The ruler is drawn once.
void countIndividualNames(RunState& state);

// Phase "Search the marriages and count the names": the 5 references of
// every marriage not marked deleted. The ruler is drawn before every record,
// so with no marriages none is drawn.
void countMarriageNames(RunState& state);

// countIndividualNames, countMarriageNames and alphabetizeNames, with the
// same screens, table and workEntry as when they run in turn: the sort
// runs beside the counting (platform/background_work.h), and the uses
// counted go to the sorted entries by their old numbers.
void countAndAlphabetizeNames(RunState& state);

// Adds 1 to the useCount of entry r when 1 <= r <= nameCount; other values
// name no known name and are skipped.
void countReference(RunState& state, uint32_t r);

}  // namespace kinlex
