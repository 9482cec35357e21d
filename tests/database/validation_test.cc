/*
 * Runs checkDatabaseFiles on files written to a test directory and pins down how it ends: it goes
 * on silently, asks first when a file holds more records than its header states, or stops the run.
 * Each test writes a sound database, or its own mix of files, spoils what it needs, queues any
 * keys and then calls the check through runUntilExit. A result of -1 is expected where the run may
 * go on, kExitStopped or kExitRefused where it ends. Tests that must prove nothing was written
 * compare directory snapshots taken before and after the check.
 */
#include "database/validation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/key_codes.h"
#include "run/phase_message.h"

namespace kinlex {
namespace {

using testing::allRefs;
using testing::DatabaseFixture;
using testing::individualRecord;
using testing::marriageRecord;
using testing::runUntilExit;
using testing::screenDump;
using testing::screenFlow;

class ValidationTest : public DatabaseFixture {
 protected:
  // A sound database: 3 names, 2 individuals, 1 marriage.
  void writeSoundDatabase() {
    // The stated count is passed apart from the records, so other tests can make the two disagree;
    // here they match in all three files.
    writeNames(3, {"Adams", "Baker", "Name"});
    writeIndividuals(2, {individualRecord(allRefs(1)), individualRecord(allRefs(2))});
    writeMarriages(1, {marriageRecord({1, 2, 0, 0, 0})});
  }

  // Runs the check on the phase screen and returns what it left on screen;
  // fails the test unless the run ended after a key, with nothing changed.
  std::string stopMessage() {
    const auto before = dir.snapshot();
    showPhaseMessage(state, "Gathering information");
    // The key has to be queued before the check runs. That none is pending afterwards proves the
    // stop message waited for it.
    console.keys({'x'});
    // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function that
    // returns a value.
    EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), kExitStopped);
    EXPECT_EQ(console.backend().pendingKeys(), 0u);
    EXPECT_EQ(dir.snapshot(), before);
    return screenDump();
  }
};

// One byte less than a marriage record is the longest tail that is still no whole record, so this
// is the upper edge of what passes without a notice.
TEST_F(ValidationTest, SoundFilesAndAPartRecordAtTheEndPassWithoutANotice) {
  writeSoundDatabase();
  // Less than one record behind the stated count: nothing a rebuild drops.
  dir.write(kMarriageFile, dir.read(kMarriageFile) + std::string(kMarriageRecordLength - 1, 'x'));
  const auto before = dir.snapshot();
  EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), -1);
  EXPECT_EQ(dir.snapshot(), before);
  EXPECT_EQ(screenDump().find("more records than its header states"), std::string::npos) << screenDump();
}

// Whole records behind the count a header states would be dropped by the
// rebuild: a notice names the file and both counts before anything is
// written; F1 goes on, any other key ends the run with nothing changed.
struct BehindCase {
  const char* what;
  const char* file;
  // Takes the base fixture because RecordsBehindCountTest, which needs this struct as its
  // parameter type, is declared further down; the table's lambdas cast back to it.
  void (*write)(ValidationTest& test);
  const char* counts;   // "the header states S items, the file holds H"
  const char* dropped;  // "the N items behind the count"
  // Looked for only in the notice itself, not on the screen left after a refusal.
  const char* oldFile;
};

// Makes the fixture's writers and directory public, since the lambdas in the case table are not
// members and could not reach them otherwise.
class RecordsBehindCountTest : public ValidationTest, public ::testing::WithParamInterface<BehindCase> {
 public:
  using ValidationTest::writeIndividuals;
  using ValidationTest::writeMarriages;
  using ValidationTest::writeNames;
  testing::TempDir& directory() { return dir; }
};

const BehindCase kBehindCases[] = {
    {"marriage header without a number", kMarriageFile,
     [](ValidationTest& t) {
       // The downcast holds because only this suite's own tests call write, passing *this. With
       // any other ValidationTest it would be undefined behaviour.
       auto& test = static_cast<RecordsBehindCountTest&>(t);
       // A header record of blanks followed by two whole records: no number counts as 0, so 2 - 0
       // = 2 marriages lie behind the count.
       test.directory().write(kMarriageFile, std::string(kMarriageRecordLength, ' ') +
                                                 marriageRecord({1, 2, 0, 0, 0}) + marriageRecord({2, 0, 0, 0, 0}));
     },
     "the header states 0 marriages, the file holds 2.", "the 2 marriages behind the count", "MARR2.OLD"},
    {"individual count lowered", kIndividualFile,
     [](ValidationTest& t) {
       // States 1 but holds 3, so 2 are behind. The expected text also checks the singular "1
       // individual".
       static_cast<RecordsBehindCountTest&>(t).writeIndividuals(
           1, {individualRecord(allRefs(1)), individualRecord(allRefs(2)), individualRecord(allRefs(3))});
     },
     "the header states 1 individual, the file holds 3.", "the 2 individuals behind the count", "INDIV2.OLD"},
    {"name count lowered", kNameFile,
     [](ValidationTest& t) { static_cast<RecordsBehindCountTest&>(t).writeNames(2, {"Adams", "Baker", "Name"}); },
     "the header states 2 names, the file holds 3.", "the 1 name behind the count", "NAME2.OLD"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then show the case's label instead of raw bytes.
void PrintTo(const BehindCase& c, std::ostream* os) { *os << c.what; }

TEST_P(RecordsBehindCountTest, NoticeNamesTheFileAndBothCountsAndF1GoesOn) {
  const BehindCase& c = GetParam();
  // Starting from a sound set leaves just one file at fault, hence exactly one notice and one key.
  writeSoundDatabase();
  c.write(*this);
  const auto before = dir.snapshot();
  showPhaseMessage(state, "Gathering information");
  // Screens are recorded at each key wait because the notice is gone again by the time the check
  // returns.
  console.backend().recordScreens(true);
  console.keys({kKeyF1});
  EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), -1);
  // The notice is on the screen when its key is read.
  ASSERT_EQ(console.backend().screensAtKeyWaits().size(), 1u);
  const std::string noticeScreen = screenFlow(console.backend().screensAtKeyWaits()[0]);
  EXPECT_EQ(console.backend().pendingKeys(), 0u);
  EXPECT_EQ(dir.snapshot(), before);
  for (const std::string& text : {state.dataPath + c.file + " holds more records than its header states:",
                                  std::string(c.counts), std::string(c.dropped), std::string(c.oldFile),
                                  std::string("Push the F1 key to continue, any other key to stop with nothing changed.")})
    EXPECT_NE(noticeScreen.find(text), std::string::npos) << text << "\n" << noticeScreen;
  // After F1 the phase's screen is back.
  EXPECT_EQ(screenDump().find("more records than its header states"), std::string::npos) << screenDump();
  EXPECT_NE(screenDump().find("Gathering information"), std::string::npos) << screenDump();
}

TEST_P(RecordsBehindCountTest, AnyOtherKeyStopsWithNothingChanged) {
  const BehindCase& c = GetParam();
  // Shift+F1 must not pass for F1. The cast gives the braced list a single element type, which the
  // loop needs to deduce it.
  for (int key : {kKeyEsc, kKeyEnter, kKeyShiftF1, int('y')}) {
    // Written afresh for each key, so every pass starts from the same files.
    writeSoundDatabase();
    c.write(*this);
    const auto before = dir.snapshot();
    showPhaseMessage(state, "Gathering information");
    console.keys({key});
    EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), kExitRefused) << key;
    EXPECT_EQ(console.backend().pendingKeys(), 0u) << key;
    EXPECT_EQ(dir.snapshot(), before) << key;
    // After a refusal the counts stay on screen, but the prompt for F1 has given way to the
    // closing message.
    const std::string screen = screenFlow(screenBuffer());
    EXPECT_NE(screen.find(c.counts), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.dropped), std::string::npos) << screen;
    EXPECT_NE(screen.find("KINLEX has stopped; nothing has been changed."), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Push the F1 key"), std::string::npos) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RecordsBehindCountTest, ::testing::ValuesIn(kBehindCases));

// Names hold 3 against 2 and marriages 1 against 0, while individuals agree and bring no notice.
// F1 answers for one file only, and the names file is asked about before the marriages file.
TEST_F(ValidationTest, EveryFileWithRecordsBehindItsCountHasItsNotice) {
  writeNames(2, {"Adams", "Baker", "Name"});
  writeIndividuals(2, {individualRecord(allRefs(1)), individualRecord(allRefs(2))});
  writeMarriages(0, {marriageRecord({1, 2, 0, 0, 0})});
  console.backend().recordScreens(true);
  // F1 at the first notice, a refusal at the second.
  console.keys({kKeyF1, kKeyEsc});
  EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), kExitRefused);
  std::vector<std::string> screens;
  for (const ScreenBuffer& screen : console.backend().screensAtKeyWaits()) screens.push_back(screenFlow(screen));
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find(state.dataPath + kNameFile + " holds more"), std::string::npos) << screens[0];
  EXPECT_NE(screens[1].find(state.dataPath + kMarriageFile + " holds more"), std::string::npos) << screens[1];
}

struct ShortCase {
  const char* file;
  const char* stated;  // "the header states N items"
  const char* held;
};

class ShortFileTest : public ValidationTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortFileTest, ShorterThanItsHeaderStopsNamingFileAndBothCounts) {
  writeSoundDatabase();
  // Held as a std::string so that the comparisons below look at the text, not at pointers.
  const std::string file = GetParam().file;
  if (file == kNameFile) writeNames(5, {"Adams", "Baker", "Name"});
  if (file == kIndividualFile) writeIndividuals(4, {individualRecord(allRefs(1))});
  // No records at all: the file is its header alone, which gives "holds 0".
  if (file == kMarriageFile) writeMarriages(2, {});
  const std::string screen = stopMessage();
  EXPECT_NE(screen.find(state.dataPath + file + " is shorter than its header states"), std::string::npos) << screen;
  EXPECT_NE(screen.find(GetParam().stated), std::string::npos) << screen;
  EXPECT_NE(screen.find(GetParam().held), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Files, ShortFileTest,
                         ::testing::Values(ShortCase{kNameFile, "states 5 names", "holds 3"},
                                           ShortCase{kIndividualFile, "states 4 individuals", "holds 1"},
                                           ShortCase{kMarriageFile, "states 2 marriages", "holds 0"}));

TEST_F(ValidationTest, MissingIndividualsFileStopsWithTheSystemsReason) {
  writeSoundDatabase();
  std::remove(dir.file(kIndividualFile).c_str());
  const std::string screen = stopMessage();
  EXPECT_NE(screen.find(state.dataPath + kIndividualFile), std::string::npos) << screen;
  EXPECT_NE(screen.find("No such file or directory"), std::string::npos) << screen;
}

TEST_F(ValidationTest, MissingMarriagesFileStops) {
  writeSoundDatabase();
  std::remove(dir.file(kMarriageFile).c_str());
  EXPECT_NE(stopMessage().find(state.dataPath + kMarriageFile), std::string::npos);
}

TEST_F(ValidationTest, FileTooShortForItsHeaderRecordStops) {
  writeSoundDatabase();
  // Five bytes do carry a count, but they are fewer than a header record, so the run stops even
  // though no marriages are stated.
  dir.write(kMarriageFile, std::string(" 0   "));
  const std::string screen = stopMessage();
  EXPECT_NE(screen.find(state.dataPath + kMarriageFile + " is too short to hold its header record"),
            std::string::npos)
      << screen;
}

// 65,536 is the first count past the 16-bit maximum of 65,535. Header and contents agree, so
// neither the short-file stop nor the notice can account for the result.
TEST_F(ValidationTest, MoreNamesThanSixteenBitNumbersStop) {
  writeSoundDatabase();
  // A file that really holds 65,536 names: only the count is wrong for the format.
  std::string names = testing::headerRecord(65536, kNameRecordLength);
  names += std::string(static_cast<size_t>(65536) * kNameRecordLength, '\0');
  dir.write(kNameFile, names);
  const std::string screen = stopMessage();
  EXPECT_NE(screen.find("65536 names"), std::string::npos) << screen;
  EXPECT_NE(screen.find("65,535"), std::string::npos) << screen;
}

// The other side of the limit: no key is queued and none is needed. The names are all zero bytes,
// so the check passes them whatever their text.
TEST_F(ValidationTest, ExactlySixteenBitNamesPass) {
  writeSoundDatabase();
  std::string names = testing::headerRecord(65535, kNameRecordLength);
  names += std::string(static_cast<size_t>(65535) * kNameRecordLength, '\0');
  dir.write(kNameFile, names);
  EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), -1);
}

TEST_F(ValidationTest, UnreadableFileStopsWithTheSystemsReason) {
  writeSoundDatabase();
  FaultyFileSystem faulty(*hostFiles);
  // Injecting EACCES on open gives the same result for every user, whereas real permission bits
  // would not hold back root.
  faulty.addFault({"open", kMarriageFile, 0, EACCES});
  state.files = &faulty;
  const std::string screen = stopMessage();
  EXPECT_NE(screen.find(state.dataPath + kMarriageFile), std::string::npos) << screen;
  EXPECT_NE(screen.find("Permission denied"), std::string::npos) << screen;
}

}  // namespace
}  // namespace kinlex
