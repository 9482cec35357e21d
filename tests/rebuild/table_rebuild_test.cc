#include "rebuild/table_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "database/counting.h"
#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/rewrite.h"
#include "database/validation.h"
#include "editing/change_list.h"
#include "platform/work_threads.h"
#include "rebuild/tree_links.h"
#include "support/beside_run.h"
#include "support/phases_in_turn.h"
#include "table/alphabetize.h"
#include "table/name_loading.h"

namespace kinlex {
namespace {

using testing::MixedDatabase;
using testing::RunOutcome;
using testing::runOn;
using testing::ThreadLimit;
using testing::Uses;

// A root entry added (1) is alphabetized and linked once more, as the
// driver does.
void linkedAgainWhenARootWasAdded(RunState& state, int linked) {
  if (linked != 1) return;
  alphabetizeKeptNames(state);
  buildTreeLinks(state);
}

// From the loading to the tree links, each phase after the one before.
void everyPhaseInTurn(RunState& state) {
  testing::everyPhaseInTurn(state);
  linkedAgainWhenARootWasAdded(state, buildTreeLinks(state));
}

// The same as the driver runs them, with work beside the file work.
void asTheDriverRunsThem(RunState& state) {
  testing::loadInTurn(state);
  countAndAlphabetizeNames(state);
  openChangeList(state);
  linkedAgainWhenARootWasAdded(state, rebuildNameTable(state));
}

struct Case {
  const char* label;
  bool withRoot;
  bool caseVariants;
  uint32_t threads;
};

class TableRebuildTest : public ::testing::TestWithParam<Case> {};

// The links built beside the rewrites when the search finds the root, and
// after them when it does not (a root entry added, the names alphabetized
// and linked again), end as the phases in turn: table, links, files,
// screens.
TEST_P(TableRebuildTest, EndsAsEveryPhaseInTurn) {
  const Case& c = GetParam();
  const ThreadLimit limit(c.threads, c.threads > 1);
  if (c.threads > 1 && workThreadCount() < 2) GTEST_SKIP() << "one processor: nothing runs beside";
  const MixedDatabase db = testing::mixedDatabase(600, c.caseVariants, Uses::Everywhere, 21, c.withRoot);
  const RunOutcome inTurn = runOn(db, everyPhaseInTurn);
  ASSERT_EQ(inTurn.status, -1) << inTurn;
  const bool rootAdded = std::any_of(inTurn.frames.begin(), inTurn.frames.end(), [](const std::string& frame) {
    return frame.find("Root name verified not present.") != std::string::npos;
  });
  ASSERT_EQ(rootAdded, !c.withRoot) << "the case does not take the way it names";
  EXPECT_EQ(runOn(db, asTheDriverRunsThem), inTurn);
}

INSTANTIATE_TEST_SUITE_P(Databases, TableRebuildTest,
                         ::testing::Values(Case{"root_1thread", true, false, 1}, Case{"root_4threads", true, true, 4},
                                           Case{"noRoot_1thread", false, false, 1},
                                           Case{"noRoot_4threads", false, true, 4}),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace kinlex
