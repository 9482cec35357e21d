/*
 * Checks how the name table becomes NAME2.NEW: a header record, then one record for each kept
 * name, placed by its new number and not by its place in the table. The first test compares single
 * composed records byte by byte. The fixture tests build a table in the array store, run the
 * writer on a test database directory and read the file back. The later ones make the writer stop,
 * by bad numbers or failing file calls, and check the message and the files left behind.
 */
#include "rebuild/name_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/new_files.h"
#include "database_dir_fixture.h"
#include "name_table_fixture.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "support/headless_console.h"

namespace kinlex {
namespace {

using testing::buildNameTable;
using testing::DatabaseDir;
using testing::HeadlessConsole;
using testing::KeptName;
using testing::runUntilExit;
using testing::screenDump;
using testing::screenRow;

// Takes ints so that values above 127, such as 0xCD, can be listed without a cast; zero bytes are
// kept as part of the string.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Copies by range, because a record holds zero bytes at which a C string would end.
std::string recordString(const std::array<uint8_t, kNameRecordLength>& record) {
  return std::string(record.begin(), record.end());
}

TEST(ComposeNameRecordTest, LinksLowByteFirstAroundTheTrimmedNameAndZeroBytes) {
  struct Case {
    const char* name;
    int32_t left, right;
    std::string expected;
  };
  // Each record has 21 bytes: two for the left link, 17 for the name padded with zeros, two for
  // the right link. A link of 300 is 1 * 256 + 44 and so is stored as 44, 1. The link 65535 shows
  // that the full unsigned 16-bit range is used, and the 16-letter name still has a zero byte
  // behind it.
  const std::vector<Case> cases = {
      {"Smith", 0, 0, bytes({0, 0}) + "Smith" + std::string(12, '\0') + bytes({0, 0})},
      {"Abcdefghijklmnop", 0x0102, 0xABCD, bytes({2, 1}) + "Abcdefghijklmnop" + bytes({0, 0xCD, 0xAB})},
      {"Van Der Berg", 300, 7, bytes({44, 1}) + "Van Der Berg" + std::string(5, '\0') + bytes({7, 0})},
      {"", 65535, 0, bytes({255, 255}) + std::string(17, '\0') + bytes({0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NameEntry entry{};
    setEntryName(entry, c.name);
    entry.leftLink = c.left;
    entry.rightLink = c.right;
    EXPECT_EQ(recordString(composeNameRecord(entry)), c.expected);
  }
}

class NameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initRunState(state_);
    files_ = makeHostFileSystem("/");
    // state_ gets a plain pointer; files_ keeps ownership and, being declared before state_, is
    // destroyed after it.
    state_.files = files_.get();
    db_.describeTo(state_);
  }
  // The arrays live in a store outside state_, so they must be released here or they would outlast
  // the test.
  void TearDown() override { releaseAllArrays(); }

  // Reads the entry and stores it back whole, so its name and new number survive the change of
  // links.
  void setLinks(int32_t index, int32_t left, int32_t right) {
    NameEntry e = testing::tableEntry(state_, index);
    e.leftLink = left;
    e.rightLink = right;
    ASSERT_EQ(storeElement(state_.tableHandle, index, &e), 0);
  }

  std::string newNameFile() const { return db_.dir.read(kNewNameFile); }
  // k counts from 1 and record 1 is the header, so the name with new number n is record n + 1;
  // record 2 starts at byte 21.
  std::string record(int k) const { return newNameFile().substr((k - 1) * kNameRecordLength, kNameRecordLength); }

  HeadlessConsole console_;
  DatabaseDir db_;
  std::unique_ptr<FileSystem> files_;
  RunState state_;
};

TEST_F(NameFileTest, NamesStandAtTheirNewNumbersBehindTheHeader) {
  // Alphabetical table; the root is numbered 1, Adams 3, Smith 2.
  buildNameTable(state_, {{"Adams", 3}, {"Name", 1}, {"Smith", 2}}, 4);
  // The links are new numbers already, not table indexes: 3 is Adams and 2 is Smith, which stand
  // at indexes 1 and 3. They must reach the file unchanged.
  setLinks(2, 3, 2);
  writeNewNameFile(state_);
  // The header gives 3, the count of kept names, although the table was built with room for 4.
  const std::string expected = std::string(" 3        ") + " 0         " +                      //
                               bytes({3, 0}) + "Name" + std::string(13, '\0') + bytes({2, 0}) +  //
                               bytes({0, 0}) + "Smith" + std::string(12, '\0') + bytes({0, 0}) +  //
                               bytes({0, 0}) + "Adams" + std::string(12, '\0') + bytes({0, 0});
  EXPECT_EQ(newNameFile(), expected);
}

TEST_F(NameFileTest, HeaderOfSevenNamesAndRecordOfNumberSeven) {
  // Number 1 sits last in the table, number 7 first.
  buildNameTable(state_,
                 {{"Aaron", 7}, {"Baker", 6}, {"Clark", 5}, {"Davis", 4}, {"Evans", 3}, {"Fox", 2}, {"Name", 1}}, 7);
  writeNewNameFile(state_);
  EXPECT_EQ(newNameFile().size(), 8u * kNameRecordLength);
  EXPECT_EQ(record(1), " 7         0         ");
  // The first two bytes are the left link. The zero included in the comparison proves that the
  // name ends there.
  EXPECT_EQ(record(2).substr(2, 5), std::string("Name") + '\0');  // number 1 is record 2
  EXPECT_EQ(record(8).substr(2, 6), std::string("Aaron") + '\0');  // number 7 is record 8
}

TEST_F(NameFileTest, HeaderOf1234NamesAndTheProgressAtItsEnd) {
  std::vector<KeptName> names;
  // Numbers run against the table order: i = 1 gives N10001 the number 1234, which puts it in
  // record 1235, the last one.
  for (int i = 1; i <= 1234; ++i) names.push_back({"N" + std::to_string(10000 + i), 1235 - i});
  buildNameTable(state_, names, 1300);
  writeNewNameFile(state_);
  EXPECT_EQ(newNameFile().size(), 1235u * kNameRecordLength);
  EXPECT_EQ(record(1), " 1234      0         ");
  EXPECT_EQ(record(1235).substr(2, 7), std::string("N10001") + '\0');
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
  // The full bar is 50 characters wide, so each stands for 2 percent.
  EXPECT_EQ(screenRow(25), "  100 " + std::string(50, '\xDF'));
}

TEST_F(NameFileTest, StaleLongerNewFileIsEmptiedFirst) {
  // The stale file has 1050 bytes and the new one needs 63; without emptying, 987 old bytes would
  // remain behind the last record.
  db_.dir.write(kNewNameFile, std::string(50 * kNameRecordLength, 'X'));
  buildNameTable(state_, {{"Name", 1}, {"Smith", 2}}, 2);
  writeNewNameFile(state_);
  EXPECT_EQ(newNameFile().size(), 3u * kNameRecordLength);
  EXPECT_EQ(newNameFile().find('X'), std::string::npos);
}

TEST_F(NameFileTest, NumbersThatLeaveAGapStopTheRunWithTheDatabaseUnchanged) {
  struct Case {
    const char* label;
    std::vector<KeptName> names;
    const char* message;
  };
  // Each case keeps three names, so the valid numbers are 1 to 3. For a number given twice, the
  // message names the later holder in table order.
  const std::vector<Case> cases = {
      {"a number twice", {{"Adams", 2}, {"Name", 1}, {"Smith", 2}},
       "The new number 2 is given to more than one name (Smith)."},
      {"a name without number", {{"Adams", 0}, {"Name", 1}, {"Smith", 2}},
       "The name Adams has the new number 0, outside 1 to 3."},
      {"a number above the count", {{"Adams", 3}, {"Name", 1}, {"Smith", 4}},
       "The name Smith has the new number 4, outside 1 to 3."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DatabaseDir db;
    db.describeTo(state_);
    const auto before = db.dir.snapshot();
    buildNameTable(state_, c.names, 3);
    console_.keys({kKeyEnter});
    EXPECT_EQ(runUntilExit([&] { writeNewNameFile(state_); }), kExitStopped);
    EXPECT_NE(screenDump().find(c.message), std::string::npos) << screenDump();
    EXPECT_NE(screenDump().find("The database files have not been changed."), std::string::npos);
    auto after = db.dir.snapshot();
    // NAME2.NEW is left out of the comparison, so this test says nothing about whether it exists
    // after the stop.
    std::erase_if(after, [](const auto& file) { return file.first == kNewNameFile; });
    EXPECT_EQ(after, before);
  }
}

// A name file of several runs of records, its names in the table in the
// reverse order of their new numbers: the file is written in order, and
// each of its writes failed in turn stops the run and removes it.
TEST_F(NameFileTest, EveryWriteOfALongNameFileFailedInTurn) {
  constexpr int32_t kNames = 9000;  // about 190 KB
  std::vector<KeptName> kept;
  for (int32_t i = 0; i < kNames; ++i) kept.push_back({"N" + std::to_string(100000 + i), kNames - i});
  std::string expected;
  {
    // Indexed by new number, so element 0 stays unused and the loop below can append from 1
    // upwards.
    std::vector<std::string> byNumber(static_cast<size_t>(kNames) + 1);
    for (const KeptName& k : kept) {
      // Links stay zero here, as they do in the table that the fixture builds.
      NameEntry e{};
      setEntryName(e, k.name);
      const auto record = composeNameRecord(e);
      byNumber[static_cast<size_t>(k.newNumber)] = std::string(record.begin(), record.end());
    }
    const auto header = composeNameHeader(kNames);
    expected.assign(header.begin(), header.end());
    for (int32_t n = 1; n <= kNames; ++n) expected += byNumber[static_cast<size_t>(n)];
  }
  int writes = 0;
  {
    DatabaseDir db;
    RunState state;
    initRunState(state);
    db.describeTo(state);
    // A run without faults gives the expected file and the number of writes, which sets how many
    // failures the loop below must try.
    FaultyFileSystem counting(*files_);
    state.files = &counting;
    buildNameTable(state, kept, kNames);
    // A result of -1 means that the writer returned without ending the program.
    ASSERT_EQ(runUntilExit([&] { writeNewNameFile(state); }), -1);
    EXPECT_EQ(db.dir.read(kNewNameFile), expected);
    writes = counting.count("write", kNewNameFile);
    // In order: each write begins where the one before it ended.
    EXPECT_GE(writes, 2);
    // At most four writes for 189021 bytes means that the records are gathered into large blocks,
    // not written one by one.
    EXPECT_LE(writes, 4);
  }
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    DatabaseDir db;
    RunState state;
    initRunState(state);
    db.describeTo(state);
    FaultyFileSystem faulty(*files_);
    // The n-th write to NAME2.NEW fails, so from n = 2 on the file already holds earlier blocks
    // when the run stops and must still be removed.
    faulty.addFault({"write", kNewNameFile, n, ENOSPC});
    state.files = &faulty;
    // Building the table first releases the arrays of the round before, so this loop needs no
    // release of its own.
    buildNameTable(state, kept, kNames);
    const auto datBefore = db.datFiles();
    console_.keys({kKeyEnter});
    EXPECT_EQ(runUntilExit([&] { writeNewNameFile(state); }), kExitStopped);
    const std::string screen = screenDump();
    EXPECT_NE(screen.find("Could not write"), std::string::npos) << screen;
    EXPECT_NE(screen.find("No space left on"), std::string::npos) << screen;
    EXPECT_FALSE(db.dir.exists(kNewNameFile));
    EXPECT_EQ(db.datFiles(), datBefore);
  }
}

// A full disk while NAME2.NEW is written, or permissions that cannot be
// given to it: the run stops with the reason and
// removes NAME2.NEW and the INDIV2.NEW and MARR2.NEW it wrote before (none
// of them can be used without the others); the .DAT files stay as they were.
TEST_F(NameFileTest, FailureAtAnyCallLeavesNoNewFileBehind) {
  // removed is the list of files the message must show; code is the error injected, a full disk
  // unless the case gives another.
  struct Case {
    const char* operation;
    int occurrence;
    const char* removed;
    int code = ENOSPC;
  };
  const std::vector<Case> cases = {
      {"permissions", 1, "INDIV2.NEW, MARR2.NEW, NAME2.NEW", EPERM},  // before the first record
      {"open", 1, "INDIV2.NEW, MARR2.NEW"},  // NAME2.NEW not begun
      {"write", 1, "INDIV2.NEW, MARR2.NEW, NAME2.NEW"},  // the header and the names, in one run
      {"close", 1, "INDIV2.NEW, MARR2.NEW, NAME2.NEW"},
      {"size", 1, "INDIV2.NEW, MARR2.NEW, NAME2.NEW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.occurrence));
    DatabaseDir db;
    RunState state;
    initRunState(state);
    db.describeTo(state);
    FaultyFileSystem faulty(*files_);
    faulty.addFault({c.operation, kNewNameFile, c.occurrence, c.code});
    state.files = &faulty;
    // Registers the two files as begun, as if earlier steps had written them. The stop removes
    // what is registered and lists it in this order, with NAME2.NEW last once it has been opened.
    noteNewFileBegun(state, state.dataPath + kNewIndividualFile);
    noteNewFileBegun(state, state.dataPath + kNewMarriageFile);
    buildNameTable(state, {{"Name", 1}, {"Smith", 2}}, 2);
    const auto datBefore = db.datFiles();
    console_.keys({kKeyEnter});
    EXPECT_EQ(runUntilExit([&] { writeNewNameFile(state); }), kExitStopped);
    const std::string screen = screenDump();
    std::string unwrapped = screen;
    // The reason may be broken across screen rows, so line breaks become spaces before the search.
    // The list of removed files is looked for in the unchanged text, because its own line breaks
    // are part of what is expected.
    std::replace(unwrapped.begin(), unwrapped.end(), '\n', ' ');
    EXPECT_NE(unwrapped.find(std::strerror(c.code)), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string("have been removed:\n") + c.removed + "\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("The database files have not been changed."), std::string::npos) << screen;
    EXPECT_FALSE(db.dir.exists(kNewNameFile));
    EXPECT_FALSE(db.dir.exists(kNewIndividualFile));
    EXPECT_FALSE(db.dir.exists(kNewMarriageFile));
    EXPECT_EQ(db.datFiles(), datBefore);
    // The removal must also clear the register, so that it no longer names files that are gone.
    EXPECT_TRUE(state.newFilesBegun.empty());
    releaseAllArrays();
  }
}

}  // namespace
}  // namespace kinlex
