/*
 * Drives the change list through opening, writing, reading, converting and deleting, and checks
 * both the bytes of CHANGES.LST and the values read back. Record numbers start at 1, and
 * state.changeCount says how many records are live, so a test sets it before converting.
 * Conversion rewrites the live records from table indices to the entries' old numbers, which is
 * why those tests build a name table first. The failure tests put a fault-injecting file system
 * under the same calls and expect the run to end with the file named on the screen.
 */
#include "editing/change_list.h"

#include <gtest/gtest.h>

#include "editing_fixture.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "support/fault_enumeration.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::runUntilExit;

// Built with push_back from a list of values, so zero bytes stay in the string; a plain C literal
// would end at the first of them.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

using ChangeListTest = EditingFixture;

TEST_F(ChangeListTest, RecordsAreFourBytesLowByteFirstAndReadBackUnsigned) {
  openChangeList(state);
  writeChange(state, 1, 0x1234, 0xBEEF);
  writeChange(state, 2, 40000, 0);
  // 40000 is 0x9C40, so its low byte 0x40 comes first and 0x9C second.
  EXPECT_EQ(listBytes(), bytes({0x34, 0x12, 0xEF, 0xBE, 0x40, 0x9C, 0x00, 0x00}));

  ChangeRecord second = readChange(state, 2);
  // Read as a signed 16-bit value, 40000 would come back as -25536.
  EXPECT_EQ(second.oldRef, 40000);
  EXPECT_EQ(second.newRef, 0);
  ChangeRecord first = readChange(state, 1);
  EXPECT_EQ(first.oldRef, 0x1234);
  EXPECT_EQ(first.newRef, 0xBEEF);
}

TEST_F(ChangeListTest, OpeningKeepsStaleBytesAndStartsWithNoLiveRecords) {
  std::string stale;
  for (int k = 1; k <= 10; ++k) stale += bytes({k, 0, k + 1, 0});
  dir.write("CHANGES.LST", stale);
  // A count other than zero, so that the reset by openChangeList shows.
  state.changeCount = 7;

  openChangeList(state);
  EXPECT_EQ(state.changeCount, 0);
  EXPECT_EQ(listBytes(), stale);
}

TEST_F(ChangeListTest, ConversionGivesOldNumbersAndLeavesWithdrawnAndStaleRecords) {
  makeTable({{"Adams", 3}, {"Baker", 1}, {"Clark", 2}, {"Davis", 5}});
  // Four stale records of an interrupted run that happen to hold valid
  // indices: they must never be read or rewritten.
  std::string stale;
  for (int k = 1; k <= 4; ++k) stale += bytes({k, 0, 0, 0});
  dir.write("CHANGES.LST", stale);
  openChangeList(state);

  state.changeCount = 3;
  writeChange(state, 1, 1, 3);  // Adams replaced by Clark
  writeChange(state, 2, 0, 0);  // withdrawn
  writeChange(state, 3, 4, 0);  // Davis deleted
  convertChangeList(state);

  // Indices 1, 3 and 4 become 101, 103 and 104, while a zero reference stays zero. The fourth
  // record lies past changeCount 3 and keeps its index 4.
  EXPECT_EQ(listBytes(), bytes({101, 0, 103, 0, 0, 0, 0, 0, 104, 0, 0, 0, 4, 0, 0, 0}));
}

TEST_F(ChangeListTest, ConversionKeepsLargeOldNumbersUnsigned) {
  makeTable({{"Adams", 3}, {"Baker", 1}});
  NameEntry e = entry(1);
  // 65535 has all sixteen bits set and 32768 only the highest, so a signed step anywhere in the
  // conversion would turn either one negative.
  e.oldNumber = 65535;
  storeElement(state.tableHandle, 1, &e);
  e = entry(2);
  e.oldNumber = 32768;
  storeElement(state.tableHandle, 2, &e);
  openChangeList(state);
  state.changeCount = 1;
  writeChange(state, 1, 1, 2);
  convertChangeList(state);
  ChangeRecord converted = readChange(state, 1);
  EXPECT_EQ(converted.oldRef, 65535);
  EXPECT_EQ(converted.newRef, 32768);
}

TEST_F(ChangeListTest, DeleteClosesAndRemovesTheFileAndToleratesAnAbsentOne) {
  openChangeList(state);
  writeChange(state, 1, 1, 0);
  deleteChangeList(state);
  EXPECT_FALSE(state.changeList.isOpen());
  EXPECT_FALSE(dir.exists("CHANGES.LST"));
  // The result is -1 rather than kExitStopped: deleting a list that is already gone does not end
  // the run.
  EXPECT_EQ(runUntilExit([&] { deleteChangeList(state); }), -1);
}

// What the rebuild (and the browser's status line) takes a record to do:
// the entry it changes and what that entry becomes, at the table's edges.
TEST(AppliedChange, ChangesAnEntryOfTheTableIntoOneOfItOrDeletesIt) {
  struct Case {
    const char* label;
    ChangeRecord change;
    int32_t nameCount;
    // Zero means that the record changes no entry; changedTo is then expected to be zero too, even
    // for {0, 2}, which carries a replacement.
    int32_t entry;
    int32_t changedTo;
  };
  // A reference counts as the table's own from 1 up to and including nameCount. With five names,
  // {3, 5} turns entry 3 into entry 5, but {3, 6} points past the table and becomes a deletion.
  const Case cases[] = {
      {"a replacement", {3, 2}, 5, 3, 2},
      {"a deletion", {3, 0}, 5, 3, 0},
      {"replaced by the last entry", {3, 5}, 5, 3, 5},
      {"replaced by one past the table: deleted", {3, 6}, 5, 3, 0},
      {"replaced by the largest reference past the table", {3, 65535}, 5, 3, 0},
      {"the last entry changed", {5, 1}, 5, 5, 1},
      {"withdrawn: changes none", {0, 2}, 5, 0, 0},
      {"withdrawn deletion", {0, 0}, 5, 0, 0},
      {"an entry past the table: changes none", {6, 1}, 5, 0, 0},
      {"the largest reference past the table", {65535, 1}, 5, 0, 0},
      {"a full table: the largest references are its own", {65535, 65535}, 65535, 65535, 65535},
      {"an empty table", {1, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const AppliedChange applied = appliedChange(c.change, c.nameCount);
    EXPECT_EQ(applied.entry, c.entry);
    EXPECT_EQ(applied.changedTo, c.changedTo);
  }
}

class ChangeListFailureTest : public ChangeListTest {
 protected:
  FaultyFileSystem faulty{*hostFiles};
  void SetUp() override {
    ChangeListTest::SetUp();
    // Swapped in after the base SetUp, so the fixture's own preparation does not go through the
    // faulty layer.
    state.files = &faulty;
    dir.write("NAME2.DAT", "names");
    dir.write("INDIV2.DAT", "individuals");
    dir.write("MARR2.DAT", "marriages");
  }
};

TEST_F(ChangeListFailureTest, FailedWriteEndsTheRunNamingTheFileAndLeavesTheDatabase) {
  openChangeList(state);
  // Taken after opening, so the comparison covers the list file itself as well as the three
  // database files.
  auto before = dir.snapshot();
  faulty.addFault({"write", "CHANGES.LST", 1, ENOSPC});
  // The key must be queued beforehand, because the failure is handled inside the call and control
  // comes back only once the run has ended.
  console.keys({' '});
  EXPECT_EQ(runUntilExit([&] { writeChange(state, 1, 2, 3); }), kExitStopped);
  EXPECT_NE(testing::screenDump().find("CHANGES.LST"), std::string::npos);
  EXPECT_EQ(dir.snapshot(), before);
}

TEST_F(ChangeListFailureTest, FailedOpenEndsTheRun) {
  faulty.addFault({"open", "CHANGES.LST", 1, EACCES});
  console.keys({' '});
  EXPECT_EQ(runUntilExit([&] { openChangeList(state); }), kExitStopped);
  EXPECT_NE(testing::screenDump().find("CHANGES.LST"), std::string::npos);
}

TEST_F(ChangeListFailureTest, FailedReadEndsTheRun) {
  openChangeList(state);
  writeChange(state, 1, 2, 3);
  faulty.addFault({"read", "CHANGES.LST", 1, EIO});
  console.keys({' '});
  EXPECT_EQ(runUntilExit([&] { readChange(state, 1); }), kExitStopped);
}

TEST_F(ChangeListFailureTest, EveryFailingCallOfTheConversionEndsTheRunNamingTheFile) {
  // The list as the browser leaves it, the table still in its order.
  auto browsed = [&] {
    releaseAllArrays();
    makeTable({{"Adams", 3}, {"Baker", 1}, {"Clark", 2}});
    // Faults left from the previous round must go before the list is opened and written again, or
    // they would strike this preparation.
    faulty.clearFaults();
    openChangeList(state);
    state.changeCount = 3;
    writeChange(state, 1, 1, 3);
    writeChange(state, 2, 0, 0);
    writeChange(state, 3, 2, 0);
  };
  browsed();
  // Marks the end of the log so far, so that only the conversion's own calls are collected below.
  const size_t from = faulty.log().size();
  convertChangeList(state);
  const std::vector<std::string> calls(faulty.log().begin() + static_cast<long>(from), faulty.log().end());
  EXPECT_EQ(listBytes(), bytes({101, 0, 103, 0, 0, 0, 0, 0, 102, 0, 0, 0}));
  // The records read, then written back as one write; the list stays open
  // as it was.
  int reads = 0;
  for (const std::string& call : calls) {
    EXPECT_NE(call.find("CHANGES.LST"), std::string::npos) << call;
    reads += call.rfind("read ", 0) == 0 ? 1 : 0;
  }
  EXPECT_GE(reads, 1);
  // With the last call a write, this total leaves room for reads alone before it.
  ASSERT_EQ(calls.size(), static_cast<size_t>(reads) + 1);
  EXPECT_EQ(calls.back().rfind("write ", 0), 0u) << calls.back();
  EXPECT_TRUE(state.changeList.isOpen());

  // Each of those calls failed in turn: every one ends the run, none is
  // passed over.
  for (const auto& [fault, call] : testing::faultForEachCall(calls)) {
    SCOPED_TRACE(call + " " + std::to_string(fault.occurrence));
    // Has to precede addFault: it clears the faults and itself writes three records, which a write
    // fault could hit instead of the conversion.
    browsed();
    faulty.addFault(fault);
    console.keys({' '});
    EXPECT_EQ(runUntilExit([&] { convertChangeList(state); }), kExitStopped);
    EXPECT_NE(testing::screenDump().find("CHANGES.LST"), std::string::npos);
    EXPECT_NE(testing::screenDump().find("Input/output error"), std::string::npos) << testing::screenDump();
    // A run ended by a failure may leave the list open, and the next round opens it again.
    if (state.changeList.isOpen()) state.changeList.close();
  }
}

}  // namespace
}  // namespace kinlex
