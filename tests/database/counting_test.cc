#include "database/counting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database_fixture.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"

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

TEST_F(CountingTest, ShortMarriagesFileStopsInsteadOfCountingGarbage) {
  makeNumberedTable(2);
  writeMarriages(3, {marriageRecord({1, 0, 0, 0, 0})});
  state.marriageCount = 3;
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { countMarriageNames(state); }), kExitStopped);
  EXPECT_NE(screenDump().find("MARR2.DAT"), std::string::npos);
}

}  // namespace
}  // namespace kinlex
