// Names whose 16-character texts are identical byte for byte. Restyling and
// the dictionary can make two entries of the name file spell the same; the
// rebuild merges each such group into its first member in table order.
#pragma once

#include <vector>

#include "editing/change_list.h"
#include "run/run_state.h"

namespace kinlex {

// Walks entries 1..nameCount in their present order. Entries marked for
// replacement or deletion (a negative count, or named as the changed name
// by a live change record) and root-named entries take no part: they follow
// their change records or the root's rule. Among the others, every entry
// whose text equals an earlier one's merges into the first of them.
// Returns one NameMerge (table indices) per merging entry, in table order.
// The change records are read as table indices until convertChangeList has
// run, as old numbers after. The answer is kept in
// state.identicalNamesMemo: a later call that finds the array store
// unchanged (arrayStoreChanges), the same table, name count and form of the
// records, and the same records, returns it without searching again.
std::vector<NameMerge> findIdenticalMerges(RunState& state);

// Told by convertChangeList once the live records are converted: `before`
// as they were (table indices), `after` as written (old numbers). When the
// answer kept was found from the records before, the old numbers of
// entries 1..nameCount are each of 1..nameCount once and every live record
// names one of those entries, each record names the same entry in either
// form, so the answer is kept for the records after; otherwise it is let
// go.
void noteChangeListConverted(RunState& state, const std::vector<ChangeRecord>& before,
                             const std::vector<ChangeRecord>& after);

// Whether entry k takes part in a group of identical names, by the rule
// above: not marked (negative count), not root-named, and not named by a
// live change record. `changed` holds, by the records' reference (table
// index, or old number once `changesConverted`), the names they change; an
// empty one: no records.
bool takesPartInIdenticalGroup(const NameEntry& entry, int32_t k, bool changesConverted,
                               const std::vector<bool>& changed);

}  // namespace kinlex
