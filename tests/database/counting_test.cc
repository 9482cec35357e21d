#include "database/counting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/beside_run.h"
#include "support/phases_in_turn.h"
#include "database/validation.h"
#include "database_fixture.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/work_threads.h"
#include "store/array_sort.h"
#include "support/fault_enumeration.h"
#include "table/alphabetize.h"
#include "table/name_loading.h"

namespace kinlex {
namespace {

using testing::allRefs;
using testing::DatabaseFixture;
using testing::individualRecord;
using testing::marriageRecord;
using testing::runUntilExit;
using testing::screenDump;
using testing::screenRow;

class CountingTest : public DatabaseFixture {
 protected:
  std::vector<int32_t> counts() const {
    std::vector<int32_t> result;
    for (int32_t k = 1; k <= state.nameCount; ++k) result.push_back(countAt(k));
    return result;
  }
};

TEST_F(CountingTest, CountReferenceOnlyInsideOneToNameCount) {
  makeNumberedTable(5);
  for (uint32_t r : {0u, 5u, 6u, 1u, 65535u, 5u}) countReference(state, r);
  EXPECT_EQ(counts(), (std::vector<int32_t>{1, 0, 0, 0, 2}));
  EXPECT_EQ(entry(0).useCount, 0);  // entry 0 is never counted
}

TEST_F(CountingTest, HighBitReferenceCountedWhenTheTableIsLargeEnough) {
  makeNumberedTable(40000);
  countReference(state, 0x8000 + 7);  // 32775
  EXPECT_EQ(countAt(32775), 1);
  state.nameCount = 32774;  // the same reference now names nothing known
  countReference(state, 32775);
  EXPECT_EQ(countAt(32775), 1);
}

TEST_F(CountingTest, ReadRecordCountsFromBothHeaders) {
  writeIndividuals(12, {});
  writeMarriages(3, {});
  readRecordCounts(state);
  EXPECT_EQ(state.individualCount, 12);
  EXPECT_EQ(state.marriageCount, 3);
}

TEST_F(CountingTest, IndividualsEveryReferenceCountedDeletedSkipped) {
  makeNumberedTable(5);
  std::array<uint16_t, 24> mixed = allRefs(0);
  mixed[0] = 1;
  mixed[5] = 1;   // odd offset 15
  mixed[23] = 5;  // last reference, offset 72
  mixed[10] = 6;  // beyond nameCount: skipped
  writeIndividuals(4, {individualRecord(allRefs(2)),        // 24 references to one name add 24
                       individualRecord(allRefs(3), 'D'),   // deleted: not counted
                       individualRecord(allRefs(4), 'd'),   // lower-case d is not deleted
                       individualRecord(mixed),
                       individualRecord(allRefs(1))});      // behind the stated count: never read
  state.individualCount = 4;
  countIndividualNames(state);
  EXPECT_EQ(counts(), (std::vector<int32_t>{2, 24, 0, 24, 1}));
  EXPECT_EQ(screenRow(22).find("Search each individual and count the names") != std::string::npos, true);
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
  EXPECT_EQ(screenRow(25).substr(0, 5), "  100");
}

TEST_F(CountingTest, NoIndividualsShowTheRulerAndNoPercentage) {
  makeNumberedTable(2);
  writeIndividuals(0, {individualRecord(allRefs(1))});
  state.individualCount = 0;
  countIndividualNames(state);
  EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
  EXPECT_EQ(screenRow(25), "");
}

TEST_F(CountingTest, MarriagesFiveReferencesEachDeletedSkipped) {
  makeNumberedTable(4);
  writeMarriages(3, {marriageRecord({1, 2, 2, 0, 4}),
                     marriageRecord({3, 3, 3, 3, 3}, 'D'),
                     marriageRecord({4, 4, 4, 4, 4}, 'd'),
                     marriageRecord({3, 3, 3, 3, 3})});  // behind the stated count
  state.marriageCount = 3;
  countMarriageNames(state);
  EXPECT_EQ(counts(), (std::vector<int32_t>{1, 2, 0, 6}));
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
}

TEST_F(CountingTest, NoMarriagesShowNoRulerAtAll) {
  makeNumberedTable(2);
  writeMarriages(0, {});
  state.marriageCount = 0;
  countMarriageNames(state);
  EXPECT_NE(screenDump().find("Search the marriages and count the names"), std::string::npos);
  EXPECT_EQ(screenRow(24), "");
  EXPECT_EQ(screenRow(25), "");
}

TEST_F(CountingTest, IndividualsAndMarriagesAddUp) {
  makeNumberedTable(3);
  std::string ind = individualRecord(allRefs(0));
  testing::putRef(ind, 0, 2);
  writeIndividuals(1, {ind});
  writeMarriages(1, {marriageRecord({2, 3, 0, 0, 0})});
  readRecordCounts(state);
  countIndividualNames(state);
  countMarriageNames(state);
  EXPECT_EQ(counts(), (std::vector<int32_t>{0, 2, 1}));
}

TEST_F(CountingTest, ReadFailureStopsNamingTheFile) {
  FaultyFileSystem faulty(*hostFiles);
  faulty.addFault({"read", "INDIV2.DAT", 1, EIO});
  state.files = &faulty;
  makeNumberedTable(2);
  writeIndividuals(2, {individualRecord(allRefs(1)), individualRecord(allRefs(1))});
  state.individualCount = 2;
  const auto before = dir.snapshot();
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { countIndividualNames(state); }), kExitStopped);
  EXPECT_NE(screenDump().find("INDIV2.DAT"), std::string::npos);
  EXPECT_EQ(dir.snapshot(), before);
}

// workEntry, the record every fetch goes through, is left holding the
// highest-numbered entry the file gave a use, with its count after the
// file; a file that names no known name leaves it as it was.
TEST_F(CountingTest, WorkEntryEndsHoldingTheHighestEntryTheFileCounted) {
  makeNumberedTable(6);
  NameEntry before{};
  std::memset(&before, 0x5A, sizeof before);
  workEntry = before;
  std::array<uint16_t, 24> first = allRefs(0);
  first[0] = 5;
  first[1] = 2;
  std::array<uint16_t, 24> beyond = allRefs(0);
  beyond[23] = 7;  // above nameCount: names nothing
  writeIndividuals(4, {individualRecord(first), individualRecord(allRefs(3)), individualRecord(allRefs(6), 'D'),
                       individualRecord(beyond)});
  state.individualCount = 4;
  countIndividualNames(state);
  const NameEntry fifth = entry(5);
  EXPECT_EQ(std::memcmp(&workEntry, &fifth, sizeof workEntry), 0);
  EXPECT_EQ(workEntry.useCount, 1);
  EXPECT_EQ(workEntry.oldNumber, 5);

  writeMarriages(
      3, {marriageRecord({1, 4, 0, 0, 0}), marriageRecord({4, 0, 0, 0, 0}), marriageRecord({6, 6, 6, 6, 6}, 'D')});
  state.marriageCount = 3;
  countMarriageNames(state);
  const NameEntry fourth = entry(4);
  EXPECT_EQ(std::memcmp(&workEntry, &fourth, sizeof workEntry), 0);
  EXPECT_EQ(workEntry.useCount, 2);

  workEntry = before;
  writeMarriages(2, {marriageRecord({0, 7, 0, 0, 0}), marriageRecord({2, 2, 2, 2, 2}, 'D')});
  state.marriageCount = 2;
  countMarriageNames(state);
  EXPECT_EQ(std::memcmp(&workEntry, &before, sizeof workEntry), 0);
  EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1, 24, 2, 1, 0}));
}

// Files of several read-ahead windows, with deleted records among them:
// the counts are those of countReference for every reference of every
// record not marked deleted, and each read of either file failed in turn
// stops the run with the file named and nothing written.
TEST_F(CountingTest, LargeFilesCountEveryRecordAndEachFailingReadIsTold) {
  constexpr int32_t kNames = 300;
  constexpr int32_t kIndividuals = 2500;  // 230,000 bytes
  constexpr int32_t kMarriages = 7000;    // 196,000 bytes
  makeNumberedTable(kNames);
  std::vector<int32_t> expected(kNames, 0);
  std::vector<std::string> individuals;
  for (int32_t i = 0; i < kIndividuals; ++i) {
    std::array<uint16_t, 24> refs{};
    for (size_t k = 0; k < refs.size(); ++k) refs[k] = static_cast<uint16_t>((i * 7 + k * 13) % (kNames + 40));
    const bool deleted = i % 11 == 5;
    individuals.push_back(individualRecord(refs, deleted ? 'D' : ' '));
    if (deleted) continue;
    for (uint16_t r : refs)
      if (r >= 1 && r <= kNames) ++expected[r - 1];
  }
  std::vector<std::string> marriages;
  for (int32_t m = 0; m < kMarriages; ++m) {
    std::array<uint16_t, 5> refs{};
    for (size_t k = 0; k < refs.size(); ++k) refs[k] = static_cast<uint16_t>((m * 3 + k * 101) % (kNames + 9));
    const bool deleted = m % 13 == 2;
    marriages.push_back(marriageRecord(refs, deleted ? 'D' : ' '));
    if (deleted) continue;
    for (uint16_t r : refs)
      if (r >= 1 && r <= kNames) ++expected[r - 1];
  }
  writeIndividuals(kIndividuals, individuals);
  writeMarriages(kMarriages, marriages);
  state.individualCount = kIndividuals;
  state.marriageCount = kMarriages;
  FaultyFileSystem counting(*hostFiles);
  state.files = &counting;
  countIndividualNames(state);
  countMarriageNames(state);
  EXPECT_EQ(counts(), expected);
  EXPECT_EQ(screenRow(25).substr(0, 5), "  100");
  const int individualReads = counting.count("read", "INDIV2.DAT");
  const int marriageReads = counting.count("read", "MARR2.DAT");
  EXPECT_GE(individualReads, 4);
  EXPECT_GE(marriageReads, 3);
  const auto before = dir.snapshot();
  std::vector<Fault> faults;
  for (int n = 1; n <= individualReads; ++n) faults.push_back({"read", "INDIV2.DAT", n, EIO});
  for (int n = 1; n <= marriageReads; ++n) faults.push_back({"read", "MARR2.DAT", n, EIO});
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.nameContains + " read " + std::to_string(fault.occurrence));
    testing::HeadlessConsole fresh;
    FaultyFileSystem faulty(*hostFiles);
    faulty.addFault(fault);
    state.files = &faulty;
    fresh.keys({'x'});
    EXPECT_EQ(runUntilExit([&] {
                countIndividualNames(state);
                countMarriageNames(state);
              }),
              kExitStopped);
    const std::string screen = screenDump();
    EXPECT_NE(screen.find("Could not read"), std::string::npos) << screen;
    EXPECT_NE(screen.find(fault.nameContains), std::string::npos) << screen;
    EXPECT_EQ(dir.snapshot(), before);
  }
}

TEST_F(CountingTest, ShortMarriagesFileStopsInsteadOfCountingGarbage) {
  makeNumberedTable(2);
  writeMarriages(3, {marriageRecord({1, 0, 0, 0, 0})});
  state.marriageCount = 3;
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { countMarriageNames(state); }), kExitStopped);
  EXPECT_NE(screenDump().find("MARR2.DAT"), std::string::npos);
}

// The counting and the first alphabetizing with the sort beside the
// counting end as the three phases in turn do: the same table, uses,
// workEntry (the entry the marriages counted last, or else the
// individuals, or what the loading left) and screens, on one thread and
// on four, whether the sort meets equal keys or not.
// The loading, then the counting and the first alphabetizing in turn, or
// with the sort beside the counting.
void countedInTurn(RunState& state) {
  testing::loadInTurn(state);
  testing::countAndAlphabetizeInTurn(state);
}
void countedBesideTheSort(RunState& state) {
  testing::loadInTurn(state);
  countAndAlphabetizeNames(state);
}

TEST(CountAndAlphabetizeTest, EndsAsTheCountingAndTheSortInTurn) {
  const auto inTurn = countedInTurn;
  const auto beside = countedBesideTheSort;
  using testing::Uses;
  struct Threads {
    uint32_t limit;
    bool sharedSorts;  // ranges of 64 entries and more shared out, as the largest are
  };
  // 20,000 names: enough for the keys' copy and the adding of the uses to
  // be shared out among the threads in parts.
  for (const int32_t names : {500, 20000}) {
    for (const bool caseVariants : {false, true}) {
      for (const Uses uses : {Uses::Everywhere, Uses::NotInMarriages, Uses::Nowhere}) {
        const testing::MixedDatabase db = testing::mixedDatabase(names, caseVariants, uses, 5);
        for (const Threads threads : {Threads{1, false}, Threads{4, false}, Threads{4, true}}) {
          SCOPED_TRACE(std::to_string(names) + " names, case variants " + std::to_string(caseVariants) + ", uses " +
                       std::to_string(static_cast<int>(uses)) + ", threads " + std::to_string(threads.limit) +
                       (threads.sharedSorts ? ", sorts shared out" : ""));
          const testing::ThreadLimit limit(threads.limit, threads.sharedSorts);
          const testing::RunOutcome expected = testing::runOn(db, inTurn);
          ASSERT_EQ(expected.status, -1) << expected;
          EXPECT_EQ(testing::runOn(db, beside), expected);
        }
      }
    }
  }
}

// A sort that fails (a name file of no names: the bounds report) is
// reported after the counting's screens, as in turn, and so are failing
// calls of the counting while the sort runs beside it.
TEST(CountAndAlphabetizeTest, FailuresEndTheRunAsInTurn) {
  const auto inTurn = countedInTurn;
  const auto beside = countedBesideTheSort;
  const testing::ThreadLimit limit(4, true);
  testing::MixedDatabase empty = testing::mixedDatabase(30, false, testing::Uses::Everywhere, 3);
  empty.names = testing::databaseFile(0, kNameRecordLength, {});
  const testing::RunOutcome failedSort = testing::runOn(empty, inTurn);
  ASSERT_EQ(failedSort.status, kExitStopped) << failedSort;
  ASSERT_NE(failedSort.frames.back().find("Arrary bounds error."), std::string::npos) << failedSort;
  EXPECT_EQ(testing::runOn(empty, beside), failedSort);

  const testing::MixedDatabase db = testing::mixedDatabase(400, true, testing::Uses::Everywhere, 9);
  std::unique_ptr<FileSystem> host = makeHostFileSystem();
  const auto callsOf = [&db, &host](const auto& phases) {
    FaultyFileSystem logged(*host);
    const testing::RunOutcome whole = testing::runOn(db, phases, &logged);
    EXPECT_EQ(whole.status, -1) << whole;
    std::vector<std::string> calls;
    for (const std::string& call : logged.log()) calls.push_back(testing::withDirectoryNamed(call, whole.directory));
    return calls;
  };
  const std::vector<std::string> log = callsOf(inTurn);
  EXPECT_EQ(callsOf(beside), log);  // the same calls in the same order
  const auto faults = testing::faultForEachCall(log);
  ASSERT_GT(faults.size(), 10u);
  for (const auto& [fault, call] : faults) {
    FaultyFileSystem inTurnFiles(*host);
    inTurnFiles.addFault(fault);
    FaultyFileSystem besideFiles(*host);
    besideFiles.addFault(fault);
    const testing::RunOutcome expected = testing::runOn(db, inTurn, &inTurnFiles);
    const testing::RunOutcome got = testing::runOn(db, beside, &besideFiles);
    // The table is the run's own and goes with it; what the user sees and
    // what the disk holds must be the same.
    EXPECT_EQ(got.status, expected.status) << call;
    EXPECT_EQ(got.frames, expected.frames) << call;
    EXPECT_EQ(got.files, expected.files) << call;
  }
}

}  // namespace
}  // namespace kinlex
