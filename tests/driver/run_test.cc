// Whole runs of the program through the headless console: the dialogs, the
// phases and the rebuilt files, checked byte by byte and by the integrity
// checker.
#include "driver/run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <regex>
#include <filesystem>
#include <fstream>
#include <map>

#include <sys/stat.h>

#include "dbtools/integrity_check.h"
#include "driver/run_summary.h"
#include "layout/formats.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "rebuild/journal.h"
#include "store/virtual_array.h"
#include "support/headless_console.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::HeadlessConsole;
using testing::runUntilExit;
using testing::screenRow;
using testing::TempDir;
using namespace testing;  // the database byte builders

// An individual naming `surname` and `given` in its first two references.
std::string individual(uint16_t surname, uint16_t given, char mark = ' ') {
  std::array<uint16_t, 24> refs{};
  refs[0] = surname;
  refs[1] = given;
  return individualRecord(refs, mark);
}

std::string marriage(uint16_t a) { return marriageRecord({a, 0, 0, 0, 0}); }

// Names 1..5: Name, SMITH, Smyth, JONES, Unused (nothing uses it).
void writeSmallDatabase(const TempDir& dir) {
  dir.write("NAME2.DAT", databaseFile(5, kNameRecordLength,
                                      {nameRecord("Name"), nameRecord("SMITH"), nameRecord("Smyth"),
                                       nameRecord("JONES"), nameRecord("Unused")}));
  dir.write("INDIV2.DAT", databaseFile(4, kIndividualRecordLength,
                                       {individual(2, 0), individual(3, 0), individual(4, 2), individual(3, 3, 'D')}));
  dir.write("MARR2.DAT", databaseFile(2, kMarriageRecordLength, {marriage(3), marriage(4)}));
}

// A run's report in the log: a first line with a time stamp (its form, never
// its value) saying which directory was rebuilt, then exactly lines.
void expectReport(const std::string& report, const std::string& directory, const std::string& lines) {
  const size_t firstLineEnd = report.find('\n');
  EXPECT_TRUE(std::regex_match(report.substr(0, firstLineEnd),
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                          "KINLEX rebuilt the database in " +
                                          directory)))
      << report;
  EXPECT_EQ(report.substr(firstLineEnd + 1), lines);
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    releaseAllArrays();
    // Whatever an earlier run left in the shared records, a run starts from
    // clean ones (the table's element 0 is made from workEntry).
    std::memset(&workEntry, 0x5A, sizeof workEntry);
    files_ = makeHostFileSystem("/");
    state_.files = files_.get();
  }
  void TearDown() override { releaseAllArrays(); }

  struct PrintedRun {
    int status;
    std::string printed;  // what the run wrote to standard output
  };
  // A whole run on the database in dir through files, keys typed on a
  // console of its own, its standard output caught.
  static PrintedRun runPrinting(const TempDir& dir, FileSystem& files, const std::vector<int>& keys) {
    RunState state;
    state.files = &files;
    state.commandTail = dir.path();
    HeadlessConsole console;
    console.keys(keys);
    ::testing::internal::CaptureStdout();
    const int status = runUntilExit([&] { run(state); });
    return {status, ::testing::internal::GetCapturedStdout()};
  }
  int runWith(const std::vector<int>& keys) {
    console_.keys(keys);
    return runUntilExit([&] { run(state_); });
  }

  TempDir dir_;
  std::unique_ptr<FileSystem> files_;
  RunState state_;
  HeadlessConsole console_;
};

TEST_F(RunTest, AnyKeyButF1AtTheWarningEndsTheRunAndLeavesTheWarning) {
  for (int key : {kKeyEsc, kKeyEnter, kKeyShiftF1, int('x')}) {
    HeadlessConsole console;
    console.keys({key});
    RunState state;
    state.files = files_.get();
    EXPECT_EQ(runUntilExit([&] { run(state); }), 0) << key;
    EXPECT_EQ(screenRow(20).substr(13), "Push the F1 key to continue, any other key to abort.") << key;
    EXPECT_EQ(screenBuffer().attribute, makeAttribute(7, 0));
  }
}

TEST_F(RunTest, ReturnToSystemFromTheDirectoryMenuEndsTheRun) {
  EXPECT_EQ(runWith({kKeyF1, '0'}), 0);
  EXPECT_EQ(screenRow(8).substr(23, 29), " Where is NAME2.DAT located? ");
}

TEST_F(RunTest, RunWithoutEditsRebuildsASoundDatabase) {
  writeSmallDatabase(dir_);
  const auto before = dir_.snapshot();
  state_.commandTail = dir_.path();
  // F1, proceed in the rules menu, leave the name browser.
  EXPECT_EQ(runWith({kKeyF1, '0', kKeyEsc}), 0);
  EXPECT_EQ(screenRow(7), "KINLEX has finished.  Check the results with RECSCAN " + dir_.path() + ".");

  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
  for (const auto& [name, bytes] : before) {
    std::string old = name.substr(0, name.find('.')) + ".OLD";
    EXPECT_EQ(dir_.read(old), bytes) << old;
  }
  EXPECT_FALSE(dir_.exists("CHANGES.LST"));
  // Name is 1; in use SMITH, Smyth, JONES get 2, 3, 4 in file order; Unused is dropped.
  std::string names = dir_.read("NAME2.DAT");
  ASSERT_EQ(names.size(), 5u * 21);
  EXPECT_EQ(names.substr(0, 21), " 4        " + std::string(" 0") + std::string(9, ' '));
  EXPECT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + 21), "Name");
  EXPECT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + 42), "Smith");
  EXPECT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + 63), "Smyth");
  EXPECT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + 84), "Jones");
  // References keep their names under the new numbers.
  std::string people = dir_.read("INDIV2.DAT");
  EXPECT_EQ(people.substr(0, 92), dir_.read("INDIV2.OLD").substr(0, 92));  // header copied
  EXPECT_EQ(people[92 * 1 + 0], 2);
  EXPECT_EQ(people[92 * 2 + 0], 3);
  EXPECT_EQ(people[92 * 3 + 0], 4);
  EXPECT_EQ(people[92 * 3 + 2], 2);
  EXPECT_EQ(people[92 * 4 + 0], 3);  // a deleted record keeps its old numbers
}

// A database kept private (mode 600, or 640 for a group) stays so: each
// rebuilt file has the mode of the file it replaced.
TEST_F(RunTest, RebuiltFilesKeepTheModesOfTheOriginals) {
  writeSmallDatabase(dir_);
  const std::vector<std::pair<std::string, mode_t>> modes = {
      {"NAME2", 0600}, {"INDIV2", 0640}, {"MARR2", 0600}};
  for (const auto& [file, mode] : modes) ASSERT_EQ(::chmod(dir_.file(file + ".DAT").c_str(), mode), 0);
  state_.commandTail = dir_.path();
  EXPECT_EQ(runWith({kKeyF1, '0', kKeyEsc}), 0);
  for (const auto& [file, mode] : modes) {
    for (const char* extension : {".DAT", ".OLD", ".ORG"}) {
      struct stat info {};
      ASSERT_EQ(::stat(dir_.file(file + extension).c_str(), &info), 0) << file << extension;
      EXPECT_EQ(info.st_mode & 07777, mode) << file << extension;
      EXPECT_EQ(info.st_uid, ::geteuid()) << file << extension;
    }
  }
}

TEST_F(RunTest, ReplacementAndDeletionReachTheRebuiltFiles) {
  writeSmallDatabase(dir_);
  state_.commandTail = dir_.path();
  // Browser order (case folded): Jones, Name, Smith, Smyth, Unused.
  std::vector<int> keys = {kKeyF1, '0', kKeyDown, kKeyDown, kKeyDown, kKeyEnter};
  for (char c : std::string("SMITH")) keys.push_back(c);
  keys.push_back(kKeyEnter);  // Smyth replaced by Smith
  keys.insert(keys.end(), {kKeyHome, kKeyCtrlF10});  // Jones deleted
  keys.insert(keys.end(), {kKeyEsc, kKeyEsc});       // name browser, change browser
  EXPECT_EQ(runWith(keys), 0);

  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
  for (const auto& finding : report.findings) ADD_FAILURE() << finding.file << " " << finding.record << ": " << finding.text;
  std::string names = dir_.read("NAME2.DAT");
  ASSERT_EQ(names.size(), 3u * 21);  // header, Name, Smith
  EXPECT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + 42), "Smith");
  std::string people = dir_.read("INDIV2.DAT");
  EXPECT_EQ(people[92 * 1 + 0], 2);  // Smith
  EXPECT_EQ(people[92 * 2 + 0], 2);  // was Smyth
  EXPECT_EQ(people[92 * 3 + 0], 0);  // was Jones
  EXPECT_EQ(people[92 * 3 + 2], 2);
  std::string marriages = dir_.read("MARR2.DAT");
  EXPECT_EQ(marriages[28 + 10], 2);
  EXPECT_EQ(marriages[56 + 10], 0);
  EXPECT_FALSE(dir_.exists("CHANGES.LST"));
  EXPECT_EQ(runSummaryLines(state_),
            (std::vector<std::string>{"Names 5 -> 2: 1 replaced, 1 deleted, 1 unused dropped; originals in .OLD, .ORG",
                                      "Check the rebuilt database with: " + checkCommand(dir_.path())}));
}

TEST_F(RunTest, NamesMadeIdenticalByRestylingLeaveOneRecordInTheRebuiltFile) {
  // BRAUN and Braun both load as Braun; Jones is used by nobody.
  dir_.write("NAME2.DAT", databaseFile(4, kNameRecordLength,
                                       {nameRecord("BRAUN"), nameRecord("Name"), nameRecord("Braun"),
                                        nameRecord("Jones")}));
  dir_.write("INDIV2.DAT", databaseFile(3, kIndividualRecordLength,
                                        {individual(3, 1), individual(1, 0), individual(3, 3, 'D')}));
  dir_.write("MARR2.DAT", databaseFile(1, kMarriageRecordLength, {marriage(3)}));
  state_.commandTail = dir_.path();
  console_.backend().recordScreens(true);
  EXPECT_EQ(runWith({kKeyF1, '0', kKeyDown, kKeyEsc}), 0);

  // The browser told of the merge on the second Braun.
  bool told = false;
  for (const ScreenBuffer& s : console_.backend().screensAtKeyWaits())
    told = told || s.rowText(25).find("merges with the Braun above") != std::string::npos;
  EXPECT_TRUE(told);

  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
  std::string names = dir_.read("NAME2.DAT");
  ASSERT_EQ(names.size(), 3u * 21);  // header, Name, one Braun
  EXPECT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + 21), "Name");
  EXPECT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + 42), "Braun");
  std::string people = dir_.read("INDIV2.DAT");
  EXPECT_EQ(people[92 * 1 + 0], 2);  // the Braun that was name 3
  EXPECT_EQ(people[92 * 1 + 2], 2);  // the BRAUN that was name 1
  EXPECT_EQ(people[92 * 2 + 0], 2);
  EXPECT_EQ(people[92 * 3 + 0], 3);  // a deleted record keeps its old numbers
  EXPECT_EQ(dir_.read("MARR2.DAT")[28 + 10], 2);
  EXPECT_EQ(state_.summary.merged, 1);
  const std::vector<std::string> summary = runSummaryLines(state_);
  ASSERT_GE(summary.size(), 2u);
  EXPECT_EQ(summary[0], "Names 4 -> 2: 0 replaced, 0 deleted, 1 identical merged, 1 unused dropped;");
  EXPECT_EQ(summary[1], "  originals in .OLD, .ORG");
}

// Smyth replaced by Smith, then Ctrl-F10 on Smith: the notice names both
// names and their uses; F1 deletes Smith and with it every use of Smyth,
// any other key keeps Smith and the replacement stands.
TEST_F(RunTest, DeletingAReplacementTargetClearsTheUsesOfBothOnlyAfterF1) {
  struct Case {
    const char* label;
    int answer;
    std::string names;                // the rebuilt name file's texts, by new number
    std::vector<int> references;      // first two references of individuals 1-3, then marriages 1-2
    std::string summary;
  };
  const std::vector<Case> cases = {
      {"F1 deletes", kKeyF1, "Name|Jones", {0, 0, 0, 0, 2, 0, 0, 2},
       "Names 5 -> 2: 1 replaced, 1 deleted, 1 unused dropped; originals in .OLD, .ORG"},
      {"any other key keeps", 'x', "Name|Smith|Jones", {2, 0, 2, 0, 3, 2, 2, 3},
       // The second run in the directory: the first one made the .ORG set.
       "Names 5 -> 3: 1 replaced, 0 deleted, 1 unused dropped; originals in .OLD;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    console_.backend().recordScreens(true);
    writeSmallDatabase(dir_);
    state_.commandTail = dir_.path();
    // Browser order (case folded): Jones, Name, Smith, Smyth, Unused.
    std::vector<int> keys = {kKeyF1, '0', kKeyDown, kKeyDown, kKeyDown, kKeyEnter};
    for (char ch : std::string("SMITH")) keys.push_back(ch);
    keys.insert(keys.end(), {kKeyEnter, kKeyUp, kKeyCtrlF10, c.answer, kKeyEsc, kKeyEsc});
    EXPECT_EQ(runWith(keys), 0);

    bool asked = false;
    for (const ScreenBuffer& s : console_.backend().screensAtKeyWaits()) {
      std::string text;
      for (int row = 1; row <= kScreenRows; ++row) text += s.rowText(row) + "\n";
      asked = asked || (text.find("The uses of 1 other name move to this one:") != std::string::npos &&
                        text.find("deleting it clears 2 names and 4 uses.") != std::string::npos);
    }
    EXPECT_TRUE(asked);

    dbtools::CheckReport report;
    EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
    for (const auto& finding : report.findings) ADD_FAILURE() << finding.file << " " << finding.record << ": " << finding.text;
    const std::string names = dir_.read("NAME2.DAT");
    std::string texts;
    for (size_t at = 21; at + 21 <= names.size(); at += 21)
      texts += (texts.empty() ? "" : "|") + nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + at);
    EXPECT_EQ(texts, c.names);
    const std::string people = dir_.read("INDIV2.DAT");
    const std::string marriages = dir_.read("MARR2.DAT");
    const std::vector<int> references = {people[92 * 1 + 0], people[92 * 1 + 2], people[92 * 2 + 0],
                                         people[92 * 2 + 2], people[92 * 3 + 0], people[92 * 3 + 2],
                                         marriages[28 + 10], marriages[56 + 10]};
    EXPECT_EQ(references, c.references);
    EXPECT_EQ(people[92 * 4 + 0], 3);  // a deleted record keeps its old numbers
    const std::vector<std::string> summary = runSummaryLines(state_);
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary[0], c.summary);
  }
}

// Browser order (case folded): Jones, Name, Smith, Smyth, Unused. Smith gets
// a new spelling (a dictionary line), Smyth is replaced by it, Jones deleted.
std::vector<int> keysForEveryKindOfEdit() {
  std::vector<int> keys = {kKeyF1, '0', kKeyDown, kKeyDown, kKeyEnter};
  for (char c : std::string("SmiTH")) keys.push_back(c);
  keys.insert(keys.end(), {kKeyEnter, kKeyDown, kKeyEnter});
  for (char c : std::string("SMITH")) keys.push_back(c);
  keys.push_back(kKeyEnter);
  keys.insert(keys.end(), {kKeyHome, kKeyCtrlF10, kKeyEsc, kKeyEsc});
  return keys;
}

TEST_F(RunTest, LogOfARunHoldsEveryEditItMade) {
  writeSmallDatabase(dir_);
  // A fifth individual names 9, a name the file does not hold.
  dir_.write("INDIV2.DAT",
             databaseFile(5, kIndividualRecordLength,
                          {individual(2, 0), individual(3, 0), individual(4, 2), individual(3, 3, 'D'), individual(9, 0)}));
  dir_.write("KINLEX.LOG", "an earlier run\n");
  state_.commandTail = dir_.path();
  EXPECT_EQ(runWith(keysForEveryKindOfEdit()), 0);
  ASSERT_EQ(nameRecordText(reinterpret_cast<const uint8_t*>(dir_.read("NAME2.DAT").data()) + 42), "SmiTH");

  const std::string log = dir_.read("KINLEX.LOG");
  const std::string earlier = "an earlier run\n\n";
  ASSERT_EQ(log.substr(0, earlier.size()), earlier) << log;
  const std::string report = log.substr(earlier.size());
  expectReport(report, dir_.path(),
               "Names 5 -> 2: 1 restyled, 1 replaced, 1 deleted, 0 merged because identical, 1 unused dropped, "
               "1 references cleared\n"
               "Replaced: Smyth (2 uses) -> SmiTH\n"
               "Deleted: Jones (2 uses)\n"
               "Dictionary spelling added: SmiTH\n"
               "Dropped as unused: Unused\n");
}

// Names 1..9: Name, SMITH, Smyth, JONES, Unused, Brown, Brown (identical to
// the one before it), G\x94tz (unused), M\x81ller. Browser order: Brown,
// Brown, G\x94tz, Jones, M\x81ller, Name, Smith, Smyth, Unused. The last
// individual names 12, a name the file does not hold.
void writeDatabaseForEveryKindOfEdit(const TempDir& dir) {
  dir.write("NAME2.DAT", databaseFile(9, kNameRecordLength,
                                      {nameRecord("Name"), nameRecord("SMITH"), nameRecord("Smyth"),
                                       nameRecord("JONES"), nameRecord("Unused"), nameRecord("Brown"),
                                       nameRecord("Brown"), nameRecord("G\x94tz"), nameRecord("M\x81ller")}));
  dir.write("INDIV2.DAT", databaseFile(8, kIndividualRecordLength,
                                       {individual(2, 0), individual(3, 0), individual(4, 2), individual(3, 3, 'D'),
                                        individual(6, 9), individual(7, 0), individual(9, 0), individual(12, 0)}));
  dir.write("MARR2.DAT", databaseFile(2, kMarriageRecordLength, {marriage(3), marriage(4)}));
}

// Smith gets a new spelling (a dictionary line), Smyth is replaced by it,
// M\x81ller and Jones are deleted.
std::vector<int> keysForEveryKindOfEditOnTheLargerDatabase() {
  std::vector<int> keys = {kKeyF1, '0'};
  keys.insert(keys.end(), 6, kKeyDown);
  keys.push_back(kKeyEnter);
  for (char c : std::string("SmiTH")) keys.push_back(c);
  keys.insert(keys.end(), {kKeyEnter, kKeyDown, kKeyEnter});
  for (char c : std::string("SMITH")) keys.push_back(c);
  keys.insert(keys.end(), {kKeyEnter, kKeyUp, kKeyUp, kKeyUp, kKeyCtrlF10, kKeyUp, kKeyCtrlF10, kKeyEsc, kKeyEsc});
  return keys;
}

// A run with every kind of edit: restyled, replaced, deleted, a spelling
// added to the dictionary, an identical name merged, unused names dropped, a
// reference to no name cleared. Its report holds each, names of the PC
// character set in UTF-8, and the counts agree with the summary's.
TEST_F(RunTest, LogOfARunWithEveryKindOfEditHoldsEveryLineInUtf8) {
  writeDatabaseForEveryKindOfEdit(dir_);
  state_.commandTail = dir_.path();
  EXPECT_EQ(runWith(keysForEveryKindOfEditOnTheLargerDatabase()), 0) << testing::screenDump();

  const std::string log = dir_.read("KINLEX.LOG");
  expectReport(log, dir_.path(),
               "Names 9 -> 3: 1 restyled, 1 replaced, 2 deleted, 1 merged because identical, 2 unused dropped, "
               "1 references cleared\n"
               "Replaced: Smyth (2 uses) -> SmiTH\n"
               "Deleted: Jones (2 uses)\n"
               "Deleted: M\xC3\xBCller (2 uses)\n"
               "Merged as identical: Brown (1 use) -> Brown\n"
               "Dictionary spelling added: SmiTH\n"
               "Dropped as unused: Unused\n"
               "Dropped as unused: G\xC3\xB6tz\n");
  // The counts the summary tells are those of the record.
  const std::vector<std::string> summary = runSummaryLines(state_);
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(summary[0], "Names 9 -> 3: 1 replaced, 2 deleted, 1 identical merged, 2 unused dropped,");
  // Smith (respelled SmiTH) keeps Smyth's uses and Brown the other Brown's.
  const std::string names = dir_.read("NAME2.DAT");
  std::string texts;
  for (size_t at = 21; at + 21 <= names.size(); at += 21)
    texts += (texts.empty() ? "" : "|") + nameRecordText(reinterpret_cast<const uint8_t*>(names.data()) + at);
  EXPECT_EQ(texts, "Name|SmiTH|Brown");
  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
}

TEST_F(RunTest, LogThatCannotBeWrittenIsToldInTheSummaryAndTheRunStands) {
  writeSmallDatabase(dir_);
  const std::string oldIndividuals = dir_.read("INDIV2.DAT");
  state_.commandTail = dir_.path();
  FaultyFileSystem faulty(*files_);
  faulty.addFault({"append", "KINLEX.LOG", 1, ENOSPC});
  state_.files = &faulty;
  ::testing::internal::CaptureStdout();
  const int status = runWith(keysForEveryKindOfEdit());
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  // The lines after the closing screen: the counts, then the failure, each
  // line within 80 columns.
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(printed.substr(at, end - at));
  std::string told;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    // A continued line starts with two blanks.
    if (!told.empty() || line.rfind("The record", 0) == 0)
      told += told.empty() ? line : " " + line.substr(line.find_first_not_of(' '));
  }
  EXPECT_EQ(told.substr(0, told.find(" Check the rebuilt")),
            "The record of this run was not added to " + dir_.path() + "/KINLEX.LOG (append: No space left on device).")
      << printed;
  // The replacement stands.
  EXPECT_EQ(dir_.read("INDIV2.OLD"), oldIndividuals);
  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
}

// Another program appends to INDIV2.DAT while the run rewrites (here: as
// MARR2.NEW is begun). The look after the rewrite finds it: the run is
// refused, the .NEW files begun are removed, no database file is touched.
TEST_F(RunTest, AFileChangedDuringTheRewriteStopsTheRunBeforeTheReplacement) {
  class AppendingDuringRewrite : public FaultyFileSystem {
   public:
    AppendingDuringRewrite(FileSystem& inner, std::string individuals)
        : FaultyFileSystem(inner), individuals_(std::move(individuals)) {}
    std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode) override {
      if (!done_ && name.find("MARR2.NEW") != std::string::npos) {
        done_ = true;
        std::ofstream(individuals_, std::ios::binary | std::ios::app) << std::string(kIndividualRecordLength, ' ');
      }
      return FaultyFileSystem::open(name, mode);
    }

   private:
    std::string individuals_;
    bool done_ = false;
  };
  writeSmallDatabase(dir_);
  AppendingDuringRewrite fs(*files_, dir_.file("INDIV2.DAT"));
  state_.files = &fs;
  state_.commandTail = dir_.path();
  const std::string names = dir_.read("NAME2.DAT");
  const std::string marriages = dir_.read("MARR2.DAT");
  EXPECT_EQ(runWith({kKeyF1, '0', kKeyEsc, kKeyEnter}), kExitRefused);
  EXPECT_EQ(console_.backend().pendingKeys(), 0u);
  std::string shown;
  for (int row = 1; row <= kScreenRows; ++row) shown += screenRow(row) + " ";
  EXPECT_NE(shown.find("INDIV2.DAT has been changed since KINLEX read it"), std::string::npos) << shown;
  for (const char* fresh : {"NAME2.NEW", "INDIV2.NEW", "MARR2.NEW"}) EXPECT_FALSE(dir_.exists(fresh)) << fresh;
  for (const char* old : {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD"}) EXPECT_FALSE(dir_.exists(old)) << old;
  EXPECT_EQ(dir_.read("NAME2.DAT"), names);
  EXPECT_EQ(dir_.read("MARR2.DAT"), marriages);
}

// A link (or any non-plain file) in place of KINLEX.LOG: the record of the
// run is not written through it, the summary says why, the run stands.
TEST_F(RunTest, LogThatIsALinkIsNotWrittenThroughAndTheSummarySaysSo) {
  writeSmallDatabase(dir_);
  TempDir outside;
  outside.write("target", "someone else's file\n");
  std::filesystem::create_symlink(outside.file("target"), dir_.file("KINLEX.LOG"));
  state_.commandTail = dir_.path();
  ::testing::internal::CaptureStdout();
  const int status = runWith({kKeyF1, '0', kKeyEsc});
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  std::string flat;
  for (char c : printed)
    if (c != ' ' && c != '\n') flat += c;
  std::string expected;
  for (char c : std::string("The record of this run was not added to ") + dir_.path() + "/KINLEX.LOG (open: " +
                    kNotOwnFileReason + ")")
    if (c != ' ') expected += c;
  EXPECT_NE(flat.find(expected), std::string::npos) << printed;
  EXPECT_EQ(outside.read("target"), "someone else's file\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("KINLEX.LOG")));
  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
}

// Every call on KINLEX.LOG that can fail, failed in turn in a whole run: the
// run ends as finished, the summary names the operation and the reason, the
// rebuilt files stay in place, and the earlier entries of the log are whole.
TEST_F(RunTest, EachFailingCallOnTheLogIsToldAndTheReplacementStands) {
  std::vector<std::string> calls;
  {
    TempDir dir;
    writeSmallDatabase(dir);
    dir.write("KINLEX.LOG", "an earlier run\n");
    FaultyFileSystem faulty(*files_);
    EXPECT_EQ(runPrinting(dir, faulty, keysForEveryKindOfEdit()).status, 0);
    for (const std::string& call : faulty.log())
      if (call.find("KINLEX.LOG") != std::string::npos) calls.push_back(call);
  }
  std::vector<Fault> faults;
  std::map<std::string, int> seen;
  for (const std::string& call : calls) {
    const std::string operation = call.substr(0, call.find(' '));
    if (operation == "fileexists") continue;  // a query that reports no failure
    faults.push_back({operation, "KINLEX.LOG", ++seen[operation], EIO});
  }
  ASSERT_GE(faults.size(), 7u);  // open, size, close of the length; open, append, sync, close
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.operation + " " + std::to_string(fault.occurrence));
    TempDir dir;
    writeSmallDatabase(dir);
    dir.write("KINLEX.LOG", "an earlier run\n");
    const std::string oldIndividuals = dir.read("INDIV2.DAT");
    FaultyFileSystem faulty(*files_);
    faulty.addFault(fault);
    auto [status, printed] = runPrinting(dir, faulty, keysForEveryKindOfEdit());
    EXPECT_EQ(status, 0);
    std::erase(printed, '\n');
    EXPECT_NE(printed.find("The record of this run was not added to"), std::string::npos) << printed;
    EXPECT_NE(printed.find("(" + fault.operation + ": Input/output error)."), std::string::npos) << printed;
    EXPECT_EQ(dir.read("INDIV2.OLD"), oldIndividuals);
    dbtools::CheckReport report;
    EXPECT_EQ(dbtools::checkDatabase(dir.path(), report), 0);
    EXPECT_EQ(dir.read("KINLEX.LOG").substr(0, 15), "an earlier run\n");
  }
}

// Each new file is forced to disk once, by the replacement, before the
// journal that relies on it is put in place; neither the phase that wrote
// it nor the check of its length forces it again.
TEST_F(RunTest, EachNewFileIsForcedToDiskOnceBeforeTheJournal) {
  writeSmallDatabase(dir_);
  state_.commandTail = dir_.path();
  FaultyFileSystem faulty(*files_);
  state_.files = &faulty;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(runWith(keysForEveryKindOfEdit()), 0);
  ::testing::internal::GetCapturedStdout();
  const auto& log = faulty.log();
  size_t journalInPlace = log.size();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].rfind("rename ", 0) == 0 && log[i].find(kJournalDraftFile) != std::string::npos) journalInPlace = i;
  ASSERT_LT(journalInPlace, log.size());
  for (const char* fresh : {kNewNameFile, kNewIndividualFile, kNewMarriageFile}) {
    SCOPED_TRACE(fresh);
    EXPECT_EQ(faulty.count("sync", fresh), 1);
    size_t synced = log.size();
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind("sync ", 0) == 0 && log[i].find(fresh) != std::string::npos) synced = i;
    EXPECT_LT(synced, journalInPlace);
  }
  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
}

TEST_F(RunTest, AltF5InTheBrowserLeavesTheDatabaseUntouched) {
  writeSmallDatabase(dir_);
  const auto before = dir_.snapshot();
  state_.commandTail = dir_.path();
  EXPECT_EQ(runWith({kKeyF1, '0', kKeyCtrlF10, kKeyAltF5}), 0);
  // Only the lock file the run held the directory by is new.
  auto after = dir_.snapshot();
  ASSERT_EQ(after.size(), before.size() + 1);
  std::erase_if(after, [](const auto& file) { return file.first == kLockFile; });
  EXPECT_EQ(after, before);
}

// A name file stating 3 of its 5 names: after F1 at the notice the run
// rebuilds from the 3, the references to names 4 and 5 in live records are
// cleared and counted in the summary, and the whole file stays in NAME2.OLD.
TEST_F(RunTest, NamesBehindTheCountAreDroppedAfterF1AndTheirReferencesCounted) {
  writeSmallDatabase(dir_);
  std::string names = dir_.read("NAME2.DAT");
  names.replace(0, kNameRecordLength, headerRecord(3, kNameRecordLength));
  dir_.write("NAME2.DAT", names);
  state_.commandTail = dir_.path();
  EXPECT_EQ(runWith({kKeyF1, '0', kKeyF1, kKeyEsc}), kExitFinished);
  EXPECT_EQ(console_.backend().pendingKeys(), 0u);

  EXPECT_EQ(dir_.read("NAME2.OLD"), names);
  dbtools::CheckReport report;
  EXPECT_EQ(dbtools::checkDatabase(dir_.path(), report), 0);
  // JONES (4) in the third individual and in the second marriage; the
  // deleted individual's references are not touched.
  EXPECT_EQ(state_.summary.clearedReferences, 2);
  std::string summary;
  for (const std::string& line : runSummaryLines(state_)) summary += line + " ";
  EXPECT_NE(summary.find("2 references to no name cleared"), std::string::npos) << summary;
  const std::string people = dir_.read("INDIV2.DAT");
  EXPECT_EQ(refAt(people.substr(3 * kIndividualRecordLength, kIndividualRecordLength), 0), 0);
  const std::string marriages = dir_.read("MARR2.DAT");
  EXPECT_EQ(refAt(marriages.substr(2 * kMarriageRecordLength, kMarriageRecordLength), marriageRefOffsets[0]), 0);
}

// How a run ends decides its exit status: a finished run, or one the user
// ended with nothing changed, 0; one that stopped on a failure, 2; one
// refused with nothing changed, 3.
struct RunEnding {
  const char* what;
  void (*alter)(const TempDir& dir);
  std::vector<int> keys;
  int status;
};

const RunEnding kRunEndings[] = {
    {"finished", [](const TempDir&) {}, {kKeyF1, '0', kKeyEsc}, kExitFinished},
    {"Alt-F5 in the name browser", [](const TempDir&) {}, {kKeyF1, '0', kKeyAltF5}, kExitFinished},
    {"individuals file shorter than its header states",
     [](const TempDir& dir) {
       const std::string people = dir.read("INDIV2.DAT");
       dir.write("INDIV2.DAT", people.substr(0, people.size() - kIndividualRecordLength));
     },
     {kKeyF1, '0', ' '},
     kExitStopped},
    {"marriages file too short for its header", [](const TempDir& dir) { dir.write("MARR2.DAT", "  2"); },
     {kKeyF1, '0', ' '},
     kExitStopped},
    {"records behind a header's count, the notice declined",
     [](const TempDir& dir) {
       dir.write("MARR2.DAT", databaseFile(1, kMarriageRecordLength, {marriage(3), marriage(4)}));
     },
     {kKeyF1, '0', kKeyEsc},
     kExitRefused},
    {"records behind a header's count, F1 at the notice",
     [](const TempDir& dir) {
       dir.write("MARR2.DAT", databaseFile(1, kMarriageRecordLength, {marriage(3), marriage(4)}));
     },
     {kKeyF1, '0', kKeyF1, kKeyEsc},
     kExitFinished},
};

TEST_F(RunTest, EachWayOfEndingHasItsExitStatus) {
  for (const RunEnding& ending : kRunEndings) {
    releaseAllArrays();
    TempDir dir;
    writeSmallDatabase(dir);
    ending.alter(dir);
    HeadlessConsole console;
    console.keys(ending.keys);
    RunState state;
    state.files = files_.get();
    state.commandTail = dir.path();
    EXPECT_EQ(runUntilExit([&] { run(state); }), ending.status) << ending.what;
    EXPECT_EQ(console.backend().pendingKeys(), 0u) << ending.what;
  }
}

// The files the program makes for itself are never used through a link or
// when something else stands under their name: a symbolic link (to a file
// outside the directory, or to nothing), a directory or a pipe there makes
// the run stop with a message that names the file, and nothing is written:
// not the link's target, not the database.
TEST_F(RunTest, OwnFilesThatAreLinksOrNotPlainFilesAreRefusedWithNothingWritten) {
  enum class Trap { LinkToAFile, DanglingLink, Directory, Pipe };
  const std::pair<Trap, const char*> traps[] = {{Trap::LinkToAFile, "a link to a file outside"},
                                                {Trap::DanglingLink, "a link to nothing"},
                                                {Trap::Directory, "a directory"},
                                                {Trap::Pipe, "a pipe"}};
  const char* ownFiles[] = {"KINLEX.LCK", "CHANGES.LST", "INDIV2.NEW", "MARR2.NEW",
                            "NAME2.NEW",  "KINLEX.JNL",  "KINLEX.JNT"};
  for (const char* own : ownFiles) {
    for (const auto& [trap, label] : traps) {
      SCOPED_TRACE(std::string(own) + " is " + label);
      releaseAllArrays();
      TempDir dir, outside;
      writeSmallDatabase(dir);
      const std::string target = outside.file("target");
      const std::string original = "a file of someone else's\n";
      outside.write("target", original);
      const std::string path = dir.file(own);
      switch (trap) {
        case Trap::LinkToAFile:
          std::filesystem::create_symlink(target, path);
          break;
        case Trap::DanglingLink:
          std::filesystem::create_symlink(outside.file("nothing"), path);
          break;
        case Trap::Directory:
          std::filesystem::create_directory(path);
          break;
        case Trap::Pipe:
          ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
          break;
      }
      std::map<std::string, std::string> before;
      for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) before[name] = dir.read(name);
      HeadlessConsole console;
      // F1, proceed, leave the browser; keys for the messages that wait.
      console.keys({kKeyF1, '0', kKeyEsc, kKeyEnter, kKeyEnter, kKeyEnter});
      console.backend().recordScreens(true);
      RunState state;
      state.files = files_.get();
      state.commandTail = dir.path();
      const int status = runUntilExit([&] { run(state); });
      EXPECT_NE(status, kExitFinished);
      EXPECT_NE(status, kScriptExhaustedStatus);
      // The message that stopped the run names the file and why.
      std::string shown;
      for (const ScreenBuffer& screen : console.backend().screensAtKeyWaits())
        for (int row = 1; row <= kScreenRows; ++row) shown += screen.rowText(row);
      std::string squeezed;
      for (char c : shown)
        if (c != ' ') squeezed += c;
      auto told = [&](const std::string& text) {
        std::string t;
        for (char c : text)
          if (c != ' ') t += c;
        return squeezed.find(t) != std::string::npos;
      };
      EXPECT_TRUE(told(own)) << shown;
      EXPECT_TRUE(told(kNotOwnFileReason) || told("Is a directory")) << shown;
      EXPECT_EQ(outside.read("target"), original);
      EXPECT_FALSE(outside.exists("nothing"));
      for (const auto& [name, bytes] : before) EXPECT_EQ(dir.read(name), bytes) << name;
      for (const char* old : {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD"}) EXPECT_FALSE(dir.exists(old)) << old;
      // What stood under the name is still there.
      EXPECT_TRUE(std::filesystem::is_symlink(path) || std::filesystem::exists(path));
    }
  }
}

}  // namespace
}  // namespace kinlex
