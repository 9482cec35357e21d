/*
 * Runs the same generated database twice, once with the phases strictly in turn and once as the
 * driver runs them, and demands the same outcome. The run in turn serves as the reference, so no
 * expected file contents are spelled out here. The comparison is made for complete runs, for runs
 * in which one file system call fails, and for runs cut off after a given change to the disk. For
 * the last two only the status, screens and files count, since the table does not outlive the run.
 */
#include "database/renumbering.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/beside_run.h"
#include "support/phases_in_turn.h"
#include "database/counting.h"
#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/rewrite.h"
#include "database/validation.h"
#include "editing/change_list.h"
#include "platform/faulty_file_system.h"
#include "platform/work_threads.h"
#include "store/array_sort.h"
#include "support/fault_enumeration.h"
#include "table/alphabetize.h"
#include "table/name_loading.h"

namespace kinlex {
namespace {

using testing::faultForEachCall;
using testing::mixedDatabase;
using testing::MixedDatabase;
using testing::RunOutcome;
using testing::runOn;
using testing::Uses;

using testing::ThreadLimit;

using testing::everyPhaseInTurn;
using testing::loadInTurn;

// The same as the driver runs them now.
void asTheDriverRunsThem(RunState& state) {
  loadInTurn(state);
  countAndAlphabetizeNames(state);
  openChangeList(state);
  renumberAndRewrite(state);
}

// The kept names side by side whose upper-case copies are equal: the last
// alphabetizing's sort decides their order (and its check pass runs).
int equalNeighbours(const RunOutcome& outcome) {
  int equal = 0;
  // Entry k lies at k times the entry size, so slot 0 is passed over and the last pair is
  // `keptNameCount - 1` and `keptNameCount`. Three equal names in a row count as 2.
  for (int32_t k = 1; k < outcome.keptNameCount; ++k) {
    NameEntry a{};
    NameEntry b{};
    // The table is held as plain bytes, so each entry is copied out rather than read through a
    // cast pointer.
    std::memcpy(&a, outcome.table.data() + static_cast<size_t>(k) * sizeof(NameEntry), sizeof a);
    std::memcpy(&b, outcome.table.data() + static_cast<size_t>(k + 1) * sizeof(NameEntry), sizeof b);
    if (std::memcmp(a.upperName, b.upperName, sizeof a.upperName) == 0) ++equal;
  }
  return equal;
}

struct Case {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* label;
  bool caseVariants;
  Uses uses;
  uint32_t threads;
  bool sharedSorts = false;
  int32_t names = 400;
};

class RenumberingTest : public ::testing::TestWithParam<Case> {};

TEST_P(RenumberingTest, WorkBesideTheRewriteEndsAsEveryPhaseInTurn) {
  const Case& c = GetParam();
  const MixedDatabase db = mixedDatabase(c.names, c.caseVariants, c.uses, 7);
  const ThreadLimit limit(c.threads, c.sharedSorts);
  // Checked after the limit is set, since a machine with one processor may still offer fewer than
  // two threads; comparing would then prove nothing about work done side by side.
  if (c.threads > 1 && workThreadCount() < 2) GTEST_SKIP() << "one processor: nothing runs beside";
  const RunOutcome inTurn = runOn(db, everyPhaseInTurn);
  ASSERT_EQ(inTurn.status, -1) << inTurn;
  // Makes sure the database really tests what its case claims: with case variants in use some sort
  // keys must tie, and without variants none may.
  if (c.caseVariants && c.uses != Uses::Nowhere) {
    ASSERT_GT(equalNeighbours(inTurn), 0) << "no sort of equal keys";
  } else if (!c.caseVariants) {
    ASSERT_EQ(equalNeighbours(inTurn), 0);
  }
  // Two runs that both wrote nothing would also compare equal, so the new files have to be there
  // first.
  ASSERT_TRUE(inTurn.files.count(kNewIndividualFile) && inTurn.files.count(kNewMarriageFile));
  EXPECT_EQ(runOn(db, asTheDriverRunsThem), inTurn);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, RenumberingTest,
    ::testing::Values(Case{"distinct_1thread", false, Uses::Everywhere, 1},
                      Case{"distinct_4threads", false, Uses::Everywhere, 4},
                      Case{"caseVariants_1thread", true, Uses::Everywhere, 1},
                      Case{"caseVariants_4threads", true, Uses::Everywhere, 4},
                      Case{"noMarriageUses_4threads", true, Uses::NotInMarriages, 4},
                      Case{"noUses_4threads", false, Uses::Nowhere, 4},
                      Case{"sharedSorts_4threads", true, Uses::Everywhere, 4, true, 3000}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.label); });


// What a failed or interrupted run leaves for the user and on the disk: how
// it ended, every screen and every file. The table is dropped with the run.
struct Left {
  int status;
  std::vector<std::string> frames;
  std::map<std::string, std::string> files;
  bool operator==(const Left&) const = default;
};
Left leftBy(const RunOutcome& o) { return {o.status, o.frames, o.files}; }

std::vector<std::string> loggedCalls(const MixedDatabase& db, const std::function<void(RunState&)>& phases) {
  std::unique_ptr<FileSystem> host = makeHostFileSystem();
  FaultyFileSystem logged(*host);
  const RunOutcome outcome = runOn(db, phases, &logged);
  // A non-fatal check, because the fatal ones return without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(outcome.status, -1);
  std::vector<std::string> calls;
  // The run's own directory is passed along so that logs of runs in different directories can be
  // compared.
  for (const std::string& call : logged.log()) calls.push_back(testing::withDirectoryNamed(call, outcome.directory));
  return calls;
}

TEST(RenumberingFaultTest, EveryFailingCallEndsTheRunAsWithEveryPhaseInTurn) {
  const ThreadLimit limit(4, true);
  const MixedDatabase db = mixedDatabase(300, true, Uses::Everywhere, 11);
  const std::vector<std::string> log = loggedCalls(db, everyPhaseInTurn);
  // The faults below are derived from the first log and used for both ways of running. Each fault
  // hits the same call in both only if the two logs agree.
  EXPECT_EQ(loggedCalls(db, asTheDriverRunsThem), log);  // the same calls in the same order
  const auto faults = faultForEachCall(log);
  ASSERT_GT(faults.size(), 20u);
  int stopped = 0;
  for (const auto& [fault, call] : faults) {
    std::unique_ptr<FileSystem> host = makeHostFileSystem();
    // Each run gets a file system of its own, with the fault added afresh, so the calls of one run
    // do not count towards the fault of the other.
    FaultyFileSystem inTurnFiles(*host);
    inTurnFiles.addFault(fault);
    FaultyFileSystem driverFiles(*host);
    driverFiles.addFault(fault);
    const RunOutcome inTurn = runOn(db, everyPhaseInTurn, &inTurnFiles);
    const RunOutcome asTheDriver = runOn(db, asTheDriverRunsThem, &driverFiles);
    EXPECT_TRUE(leftBy(asTheDriver) == leftBy(inTurn)) << call << "\nas the driver: " << asTheDriver
                                                      << "\nin turn: " << inTurn;
    if (inTurn.status != -1) ++stopped;
  }
  EXPECT_GT(stopped, 20);  // most failures end the run
}

// Thrown where the run is cut off, as when the machine stops.
struct CutOff {};

TEST(RenumberingFaultTest, ARunCutOffAtAnyChangeLeavesWhatEveryPhaseInTurnLeaves) {
  const ThreadLimit limit(4, true);
  const MixedDatabase db = mixedDatabase(300, false, Uses::Everywhere, 13);
  std::unique_ptr<FileSystem> host = makeHostFileSystem();
  FaultyFileSystem counted(*host);
  ASSERT_EQ(runOn(db, everyPhaseInTurn, &counted).status, -1);
  const int changes = counted.changesSoFar();
  ASSERT_GE(changes, 6);  // the change list made, each new file made, written and given its permissions
  const auto cutOffAt = [&db, &host](int change, void (*phases)(RunState&)) {
    FaultyFileSystem files(*host);
    files.crashAfter(change, [] { throw CutOff{}; });
    bool cut = false;
    RunOutcome outcome = runOn(
        db,
        [&](RunState& state) {
          // The exception is caught inside the phases, so that `runOn` returns normally and can
          // still report the files as the cut left them.
          try {
            phases(state);
          } catch (const CutOff&) {
            cut = true;
          }
        },
        &files);
    EXPECT_TRUE(cut) << "change " << change;
    return leftBy(outcome);
  };
  // The total itself is left out: with 6 changes the cuts come after changes 1 to 5, so each cut
  // falls before the work is complete.
  for (int change = 1; change < changes; ++change)
    EXPECT_TRUE(cutOffAt(change, asTheDriverRunsThem) == cutOffAt(change, everyPhaseInTurn)) << "change " << change;
}

}  // namespace
}  // namespace kinlex
