/*
 * Drives the start-up dialogs on a headless console: keys are scripted, the dialog is called, then
 * the screens and the RunState are compared. chooseDataLocation takes a directory from the command
 * tail or the menu and leaves its path and a held lock in the state; chooseRules changes the
 * capitalizing rules there. Calls that end the run go through runUntilExit, which gives the exit
 * status. Keys are queued before the call, including those that dismiss a message. Recorded
 * screens count from 0, one for each key wait, so an index follows from the keys.
 */
#include "driver/dialogs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/directory_lock.h"
#include "platform/exit_status.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "platform/trim_right.h"
#include "rebuild/journal.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::cellBlinks;
using testing::cellForeground;
using testing::HeadlessConsole;
using testing::runUntilExit;
using testing::screenFlow;
using testing::screenRow;
using testing::screenText;

TEST(WarningScreen, DrawsTheWarningAndReturnsTheKey) {
  HeadlessConsole console;
  console.keys({kKeyF1});
  EXPECT_EQ(showWarningScreen(14, 4), kKeyF1);
  EXPECT_EQ(screenText(5, 10, 19), "W A R N I N G ! ! !");
  EXPECT_EQ(screenText(7, 50, 19), "W A R N I N G ! ! !");
  // Only the heading blinks; the text from row 11 on must stay steady. The colours 14 and 4
  // checked here are the two arguments of the call.
  EXPECT_TRUE(cellBlinks(5, 10));
  EXPECT_EQ(cellForeground(5, 10), 14);
  EXPECT_FALSE(cellBlinks(11, 5));
  EXPECT_EQ(screenText(11, 5, 66), "This program will access and write to your Personal Ancestral File");
  EXPECT_EQ(screenText(17, 15, 48), "HAVE YOU MADE A BACK UP OR ARE YOU USING A COPY?");
  EXPECT_EQ(screenText(20, 14, 52), "Push the F1 key to continue, any other key to abort.");
  EXPECT_EQ(testing::cellBackground(1, 1), 4);  // cleared in the warning colours
}

TEST(CommandTail, LeadingBlanksGoAndLettersAreUpperCased) {
  EXPECT_EQ(normalizeCommandTail(" c:\\paf\\data"), "C:\\PAF\\DATA");
  // Only leading blanks go: the one inside "my data" belongs to the path and stays. Forward
  // slashes are not turned into backslashes.
  EXPECT_EQ(normalizeCommandTail("  /home/ann/my data"), "/HOME/ANN/MY DATA");
  EXPECT_EQ(normalizeCommandTail(""), "");
}

// A host file system whose "C:" is a temporary directory holding
// PAF/DATA/NAME2.DAT (and an EMPTY directory without one).
class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("PAF/DATA/NAME2.DAT", std::string(21, ' '));
    dir_.write("EMPTY/readme.txt", "x");
    files_ = makeHostFileSystem(dir_.path());
    initRunState(state_);
    setRunPalette(state_);
    // The state only borrows the file system; files_ owns it.
    state_.files = files_.get();
  }
  // Members are destroyed in reverse order, so state_, which may still hold a directory lock, goes
  // before the file system and the temporary directory it refers to. Keep this order.
  testing::TempDir dir_;
  std::unique_ptr<FileSystem> files_;
  RunState state_;
  HeadlessConsole console_;
};

TEST_F(DialogFixture, MenuItemThreeChoosesTheStandardDirectory) {
  console_.keys({'3'});
  chooseDataLocation(state_);
  EXPECT_EQ(state_.dataPath, "C:\\PAF\\DATA\\");
}

TEST_F(DialogFixture, MenuShowsItsTitleAndItems) {
  console_.keys({'3'});
  console_.backend().recordScreens(true);
  chooseDataLocation(state_);
  // The key wait of the menu saw the backdrop with the menu box.
  const ScreenBuffer& seen = console_.backend().screensAtKeyWaits().at(0);
  // rowText is indexed from 0 while screen columns count from 1. The box is 38 wide from offset
  // 19, so its corners stand at offsets 19 and 19 + 38 - 1 = 56, which are columns 20 and 57.
  EXPECT_EQ(seen.rowText(8).substr(19, 38).substr(0, 1), "\xC9");
  EXPECT_EQ(seen.rowText(8).substr(23, 29), " Where is NAME2.DAT located? ");
  EXPECT_EQ(seen.rowText(11).substr(21, 29), "3.  C:\\PAF\\DATA              ");
  EXPECT_EQ(seen.rowText(14).substr(56, 1), "\xBC");
}

TEST_F(DialogFixture, DriveAIsAbsentThenReturnToSystemEnds) {
  // 1 picks drive A, Enter dismisses the message, and 0 leaves the menu that comes back. The
  // message is therefore the second key wait, screens[1].
  console_.keys({'1', kKeyEnter, '0'});
  console_.backend().recordScreens(true);
  int status = runUntilExit([&] { chooseDataLocation(state_); });
  EXPECT_EQ(status, 0);
  const auto& screens = console_.backend().screensAtKeyWaits();
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(screens[1].rowText(1).substr(0, 47), "The directory you have selected does not exist.");
  EXPECT_EQ(screens[1].rowText(2).substr(0, 24), "The directory tried: A:\\");
  EXPECT_EQ(screens[1].rowText(4).substr(0, 25), "Hit any key to try again.");
}

TEST_F(DialogFixture, EscapeInTheDirectoryMenuEndsTheRun) {
  console_.keys({kKeyEsc});
  EXPECT_EQ(runUntilExit([&] { chooseDataLocation(state_); }), 0);
}

TEST_F(DialogFixture, CommandTailIsTakenWithoutTheMenu) {
  // No keys are scripted, so a menu that opened here would find nothing to read.
  state_.commandTail = normalizeCommandTail(" c:\\paf\\data");
  chooseDataLocation(state_);  // no key needed
  EXPECT_EQ(state_.dataPath, "C:\\PAF\\DATA\\");
}

// A folder and its copy that differ only in letter case: the one spelled as
// typed is taken (on the command line, which the screens show upper-cased,
// and in "Other"); typed in a third spelling, neither is taken: the message
// names both, and the menu follows. Nothing is locked or read there.
TEST_F(DialogFixture, DirectoriesThatDifferOnlyInCaseAreTakenAsTypedOrRefused) {
  testing::TempDir db;
  // The two folders are separate only where the host's file names are case-sensitive; elsewhere
  // the second write would replace the first.
  db.write("case/Fam/NAME2.DAT", "upper");
  db.write("case/fam/NAME2.DAT", "lower");
  // Rooted at "/" because the typed paths are full host paths, unlike the fixture's, which begin
  // at its "C:".
  auto host = makeHostFileSystem("/");
  struct Case {
    const char* label;
    bool fromCommandLine;
    const char* typed;
    const char* found;  // nullptr: refused as ambiguous
  };
  const Case cases[] = {
      {"command line, lower", true, "case/fam", "case/fam"},
      {"command line, capital", true, "case/Fam", "case/Fam"},
      {"command line, neither", true, "case/FAM", nullptr},
      {"Other, lower", false, "case/fam", "case/fam"},
      {"Other, capital", false, "case/Fam", "case/Fam"},
      {"Other, neither", false, "case/fAM", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string typed = db.path() + "/" + c.typed;
    RunState state;
    initRunState(state);
    state.files = host.get();
    HeadlessConsole console;
    console.backend().recordScreens(true);
    if (c.fromCommandLine) {
      // Upper-casing makes both folders look alike, so the tail as typed is handed over beside it;
      // only that one can tell Fam from fam.
      state.commandTail = normalizeCommandTail(typed);
      state.commandTailAsTyped = withoutLeadingBlanks(typed);
    } else {
      console.keys({'4'});
      console.type(typed);
      console.keys({kKeyEnter});
    }
    if (c.found) {
      chooseDataLocation(state);
      // The path that is used keeps the typed case from either source. Only dataPathShown differs:
      // it is upper-cased for the command line and left as typed under "Other".
      EXPECT_EQ(state.dataPath, typed + "\\");
      EXPECT_EQ(host->hostPath(state.dataPath + "NAME2.DAT"), db.file(std::string(c.found) + "/NAME2.DAT"));
      EXPECT_EQ(state.dataPathShown, (c.fromCommandLine ? normalizeCommandTail(typed) : typed) + "\\");
      // The same folder comes up again later in the table, so its lock is given back before the
      // next case.
      state.directoryLock.release();
    } else {
      const auto before = db.snapshot();
      // Enter dismisses the refusal and 0 leaves the menu after it. The last key wait is thus the
      // menu and the one before it, size() - 2, the message, however many characters were typed.
      console.keys({kKeyEnter, '0'});
      EXPECT_EQ(runUntilExit([&] { chooseDataLocation(state); }), 0);
      // Equal snapshots show that a refused choice leaves no lock file or other trace in either
      // folder.
      EXPECT_EQ(db.snapshot(), before);
      const auto& screens = console.backend().screensAtKeyWaits();
      ASSERT_GE(screens.size(), 2u);
      std::string shown;
      for (int row = 1; row <= 6; ++row) shown += screens[screens.size() - 2].rowText(row) + "\n";
      EXPECT_EQ(shown.find("The directory you have selected cannot be told apart from another one."), 0u) << shown;
      EXPECT_NE(shown.find("Fam, fam."), std::string::npos) << shown;
    }
  }
}

TEST_F(DialogFixture, FailedCommandTailShowsItsMessageThenTheMenu) {
  state_.commandTail = "C:\\EMPTY";
  // Enter answers the message about the command tail, then 3 answers the menu: exactly the two key
  // waits counted below.
  console_.keys({kKeyEnter, '3'});
  console_.backend().recordScreens(true);
  chooseDataLocation(state_);
  EXPECT_EQ(state_.dataPath, "C:\\PAF\\DATA\\");
  EXPECT_FALSE(state_.commandTailUsable);
  const auto& screens = console_.backend().screensAtKeyWaits();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].rowText(1).substr(0, 59), "The directory you have selected does not contain NAME2.DAT.");
}

TEST_F(DialogFixture, OtherReadsATypedDirectory) {
  console_.keys({'4'});
  console_.type("c:/paf/data");
  console_.keys({kKeyEnter});
  console_.backend().recordScreens(true);
  chooseDataLocation(state_);
  // The typed letters and slashes are kept and only the closing backslash is added. The folder on
  // disk is PAF/DATA, so with a single candidate the letter case need not match.
  EXPECT_EQ(state_.dataPath, "c:/paf/data\\");
  // The prompt stood at row 21, column 25 while the line was typed.
  const auto& screens = console_.backend().screensAtKeyWaits();
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(screens[1].rowText(21).substr(24, 23), "Location of NAME2.DAT: ");
  EXPECT_EQ(attributeForeground(screens[1].at(21, 25).attribute), 15);
}

TEST_F(DialogFixture, OtherWithNothingTypedIsTheRootWithoutNameFile) {
  // The first Enter ends the empty line, the second dismisses the message, and 0 leaves the menu.
  // The waits are menu, field, message, menu, which puts the message at screens[2].
  console_.keys({'4', kKeyEnter, kKeyEnter, '0'});
  console_.backend().recordScreens(true);
  EXPECT_EQ(runUntilExit([&] { chooseDataLocation(state_); }), 0);
  const auto& screens = console_.backend().screensAtKeyWaits();
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(screens[2].rowText(1).substr(0, 59), "The directory you have selected does not contain NAME2.DAT.");
}

// Another run holds C:\PAF\DATA: nothing in it is touched, its journal
// included; the user is told which process holds it.
class HeldDirectoryTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    dir_.write("PAF/DATA/KINLEX.JNL", "the other run's journal");
    // The lock is taken through a second DirectoryLock in this same process, which is why told()
    // expects our own process number. If it fails, the fatal assertion keeps the test body from
    // running.
    ASSERT_EQ(otherRun_.acquire(*files_, "C:\\PAF\\DATA\\"), LockOutcome::Acquired);
    // Taken after the lock, so whatever the other run's lock left in the directory is part of what
    // must stay unchanged.
    before_ = dir_.snapshot();
  }
  // The directory as the host names it, and the process holding it.
  std::string told() const {
    return "The directory " + dir_.path() + "/PAF/DATA is in use by another run of KINLEX (process " +
           std::to_string(::getpid()) + ").";
  }
  DirectoryLock otherRun_;
  std::vector<std::pair<std::string, std::string>> before_;
};

TEST_F(HeldDirectoryTest, FromTheCommandLineTheRunStopsAsRefusedWithNothingChanged) {
  state_.commandTail = "C:\\PAF\\DATA";
  console_.keys({kKeyEnter});
  EXPECT_EQ(runUntilExit([&] { chooseDataLocation(state_); }), kExitRefused);
  // The message over the title screen, from row 1.
  const std::string shown = screenFlow(screenBuffer());
  const std::string expected = told() + " Nothing in it has been touched. Start KINLEX again once that run has ended. "
                                            "KINLEX has stopped. Hit any key to continue.";
  // Only the beginning is compared, since the title screen still shows below the message.
  EXPECT_EQ(shown.substr(0, expected.size()), expected);
  EXPECT_EQ(dir_.snapshot(), before_);
  EXPECT_FALSE(state_.directoryLock.held());
}

TEST_F(HeldDirectoryTest, FromTheMenuTheUserChoosesAgain) {
  // The refusal does not end the run here as it does from the command line: Enter returns to the
  // menu, and the status 0 comes from choosing 0 there.
  console_.keys({'3', kKeyEnter, '0'});
  console_.backend().recordScreens(true);
  EXPECT_EQ(runUntilExit([&] { chooseDataLocation(state_); }), 0);
  const auto& screens = console_.backend().screensAtKeyWaits();
  ASSERT_EQ(screens.size(), 3u);  // the menu, the refusal, the menu again
  EXPECT_EQ(screenFlow(screens[1]), told() + " Nothing in it has been touched. Choose another directory, or try again "
                                       "once that run has ended. Hit any key to try again.");
  EXPECT_EQ(dir_.snapshot(), before_);
}

TEST_F(HeldDirectoryTest, OnceTheOtherRunEndsTheDirectoryIsTaken) {
  console_.keys({'3', kKeyEnter, '3'});
  otherRun_.release();
  // This text is not an encoded journal. With the lock free, the dialog would act on a journal it
  // finds, so it must be gone before the call.
  std::remove(dir_.file("PAF/DATA/KINLEX.JNL").c_str());
  chooseDataLocation(state_);
  EXPECT_EQ(state_.dataPath, "C:\\PAF\\DATA\\");
  EXPECT_TRUE(state_.directoryLock.held());
  // A separate lock object is refused only if the directory is really locked, which says more than
  // the state's own held().
  DirectoryLock third;
  EXPECT_EQ(third.acquire(*files_, state_.dataPath), LockOutcome::Held);
}

TEST_F(DialogFixture, ChoosingAgainLetsTheFirstDirectoryGo) {
  dir_.write("OTHER/NAME2.DAT", std::string(21, ' '));
  console_.keys({'3'});
  chooseDataLocation(state_);
  ASSERT_TRUE(state_.directoryLock.held());
  console_.keys({'4'});
  console_.type("C:\\OTHER");
  console_.keys({kKeyEnter});
  chooseDataLocation(state_);
  EXPECT_EQ(state_.dataPath, "C:\\OTHER\\");
  // An independent lock gets the first directory only if the second choice released it. Without
  // that, a user who changed directories would keep other runs out of the one left behind.
  DirectoryLock again;
  EXPECT_EQ(again.acquire(*files_, "C:\\PAF\\DATA\\"), LockOutcome::Acquired);
}

// A replacement killed between NAME2.DAT -> NAME2.OLD and NAME2.NEW ->
// NAME2.DAT leaves no NAME2.DAT: the journal is acted on before the
// directory is judged, from the command line as from the menu.
TEST_F(DialogFixture, AnInterruptedReplacementIsRecoveredBeforeTheDirectoryIsJudged) {
  for (bool fromCommandLine : {true, false}) {
    SCOPED_TRACE(fromCommandLine ? "command line" : "menu");
    testing::TempDir db;
    const std::string name(2 * 21, 'o');
    // The state after the first rename: the names exist as .OLD and .NEW only, while the other two
    // files still have their .DAT beside the .NEW.
    db.write("NAME2.OLD", name);
    db.write("NAME2.NEW", std::string(3 * 21, 'n'));
    db.write("INDIV2.DAT", "individuals");
    db.write("INDIV2.NEW", std::string(92, 'i'));
    db.write("MARR2.DAT", "marriages");
    db.write("MARR2.NEW", std::string(28, 'm'));
    ReplacementJournal plan;
    // The sizes stand in the order names, individuals, marriages and agree with the .NEW files
    // written above: 63, 92 and 28 bytes.
    plan.newFileSizes = {3 * 21, 92, 28};
    db.write("KINLEX.JNL", encodeJournal(plan));
    auto host = makeHostFileSystem("/");
    RunState state;
    initRunState(state);
    state.files = host.get();
    if (fromCommandLine) {
      state.commandTail = db.path();
      console_.keys({kKeyEnter});
    } else {
      console_.keys({'4'});
      console_.type(db.path());
      // The first Enter ends the typed path; the second dismisses the report of the recovery. From
      // the command line only the second is needed.
      console_.keys({kKeyEnter, kKeyEnter});
    }
    console_.backend().recordScreens(true);
    chooseDataLocation(state);
    EXPECT_EQ(state.dataPath, db.path() + "\\");
    // A recovery is not a failed choice, so the tail stays usable, unlike after a directory
    // without NAME2.DAT.
    EXPECT_TRUE(state.commandTailUsable);
    bool told = false;
    for (const ScreenBuffer& seen : console_.backend().screensAtKeyWaits())
      told = told || seen.rowText(1).find("An interrupted replacement of the database files was completed.") == 0;
    EXPECT_TRUE(told);
    // The replacement is carried forward, not undone: the 63 new bytes become NAME2.DAT, the
    // former contents stay as .OLD, and the journal goes so that it is not acted on again.
    EXPECT_EQ(db.read("NAME2.DAT"), std::string(3 * 21, 'n'));
    EXPECT_EQ(db.read("NAME2.OLD"), name);
    EXPECT_EQ(db.read("INDIV2.OLD"), "individuals");
    EXPECT_FALSE(db.exists("KINLEX.JNL"));
  }
}

TEST_F(DialogFixture, RulesToggleAndShowTheirStates) {
  // Each press flips a rule. Three presses of 1 go on, off, on and end as one press would; 3 is
  // pressed once, and the Mc rule is left alone. 0 then closes the menu.
  console_.keys({'1', '1', '1', '3', '0'});
  EXPECT_EQ(chooseRules(state_), RulesChoice::Proceed);
  EXPECT_TRUE(state_.rules.alwaysCapitalizeFirst);
  EXPECT_FALSE(state_.rules.capitalizeAfterMc);
  EXPECT_TRUE(state_.rules.capitalizeAfterMac);
  EXPECT_EQ(screenText(21, 18, 32), "First letter ALWAYS capitialized");
  EXPECT_EQ(screenText(22, 18, 42), "The letter following Mc is NOT capitalized");
  EXPECT_EQ(screenText(23, 18, 39), "The letter following Mac is capitalized");
  EXPECT_EQ(screenText(8, 18, 1), "\xC9");
  EXPECT_EQ(screenText(8, 62, 1), "\xBB");
  EXPECT_EQ(screenText(8, 20, 41), "     Rules to follow in capitalizing     ");
}

TEST_F(DialogFixture, RulesEscapeProceedsAndFourChangesTheDirectory) {
  // Escape accepts the rules as they stand, whereas in the directory menu it ends the run.
  console_.keys({kKeyEsc});
  EXPECT_EQ(chooseRules(state_), RulesChoice::Proceed);
  console_.keys({'4'});
  EXPECT_EQ(chooseRules(state_), RulesChoice::ChangeDirectory);
}

// After "Change the directory" the menu is shown, though the first directory
// came from the command line.
TEST_F(DialogFixture, ChangeTheDirectoryShowsTheMenuAfterACommandLineDirectory) {
  state_.commandTail = "C:\\PAF\\DATA";
  chooseDataLocation(state_);  // taken without the menu
  console_.keys({'4'});
  ASSERT_EQ(chooseRules(state_), RulesChoice::ChangeDirectory);
  dir_.write("OTHER/NAME2.DAT", std::string(21, ' '));
  console_.keys({'4'});
  console_.type("c:\\other");
  console_.keys({kKeyEnter});
  // Recording starts only now, after the rules menu, so screens[0] is the first key wait of the
  // second directory choice.
  console_.backend().recordScreens(true);
  chooseDataLocation(state_);
  EXPECT_EQ(state_.dataPath, "c:\\other\\");
  const auto& screens = console_.backend().screensAtKeyWaits();
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(screens[0].rowText(8).substr(23, 29), " Where is NAME2.DAT located? ");
}

// The failure messages name the directory that was tried as the host
// spells it, each check its own.
TEST_F(DialogFixture, FailureMessagesNameTheDirectoryTried) {
  const struct {
    const char* typed;
    const char* message;
    // Parts that exist are reported as the disk spells them and the rest as typed:
    // "c:/paf/nothing" gives PAF, then nothing.
    std::string tried;
  } cases[] = {
      {"c:/empty", "The directory you have selected does not contain NAME2.DAT.", dir_.path() + "/EMPTY"},
      {"c:/paf/nothing", "The directory you have selected does not exist.", dir_.path() + "/PAF/nothing"},
  };
  for (const auto& c : cases) {
    // A fresh console for each case, so that its recorded screens count from 0 again.
    HeadlessConsole console;
    console.keys({'4'});
    console.type(c.typed);
    // Enter ends the path, Enter dismisses the message, and 3 takes the standard directory so that
    // the call returns.
    console.keys({kKeyEnter, kKeyEnter, '3'});
    console.backend().recordScreens(true);
    chooseDataLocation(state_);
    // The key wait after the last typed character and Enter: the message.
    const auto& screens = console.backend().screensAtKeyWaits();
    // One wait for the menu, one for each typed character and one for Enter come first. "c:/empty"
    // has 8 characters, so the message is at index 1 + 8 + 1 = 10.
    const size_t message = 1 + std::string(c.typed).size() + 1;
    ASSERT_GT(screens.size(), message) << c.typed;
    EXPECT_EQ(screens[message].rowText(1).substr(0, std::string(c.message).size()), c.message) << c.typed;
    EXPECT_EQ(trimRight(screens[message].rowText(2)), "The directory tried: " + c.tried) << c.typed;
  }
}

// A long directory, more than the field shows, typed under "Other" is found.
TEST_F(DialogFixture, OtherTakesADirectoryLongerThanItsField) {
  const std::string deep = "family-history/" + std::string(40, 'g') + "/scans-and-data";
  dir_.write(deep + "/NAME2.DAT", std::string(21, ' '));
  const std::string typed = "c:/" + deep;
  // The path has 3 + 15 + 40 + 15 = 73 characters. The check keeps the test to its purpose should
  // the folder names be shortened.
  ASSERT_GT(typed.size(), 60u);
  console_.keys({'4'});
  console_.type(typed);
  console_.keys({kKeyEnter});
  chooseDataLocation(state_);
  EXPECT_EQ(state_.dataPath, typed + "\\");
}

// A leading "~" under "Other" is the home directory.
TEST_F(DialogFixture, OtherTakesTildeAsTheHomeDirectory) {
  const char* saved = std::getenv("HOME");
  // Copied before HOME is changed, because setenv may invalidate the text getenv pointed to.
  // Afterwards the pointer only tells whether HOME was set at all.
  const std::string previous = saved ? saved : "";
  // The fixture's file system has its root in the temporary directory.
  ASSERT_EQ(::setenv("HOME", "/PAF", 1), 0);
  console_.keys({'4'});
  console_.type("~/data");
  console_.keys({kKeyEnter});
  chooseDataLocation(state_);
  EXPECT_EQ(state_.dataPath, "/PAF/data\\");
  // HOME belongs to the whole process, so later tests would see the changed value. An unset
  // variable is unset again, not left empty.
  if (saved) ::setenv("HOME", previous.c_str(), 1); else ::unsetenv("HOME");
}

TEST(ExpandHomeDirectory, OnlyALeadingTildeAloneOrBeforeASeparator) {
  const struct {
    std::string typed, home, expanded;
  } cases[] = {
      {"~", "/home/ann", "/home/ann"},
      {"~/paf", "/home/ann", "/home/ann/paf"},
      {"~\\paf", "/home/ann", "/home/ann\\paf"},
      {"~/paf", "/home/ann/", "/home/ann/paf"},
      {"~/", "/", "/"},
      {"~ann/paf", "/home/ann", "~ann/paf"},
      {"/data/~/paf", "/home/ann", "/data/~/paf"},
      {"", "/home/ann", ""},
      {"~/paf", "", "~/paf"},
  };
  // A home that ends in a separator must not double it, so "~/" with home "/" gives "/". An empty
  // home leaves the text as typed, since "~/paf" would otherwise become "/paf", a different place.
  for (const auto& c : cases) EXPECT_EQ(expandHomeDirectory(c.typed, c.home), c.expanded) << c.typed << " " << c.home;
}

}  // namespace
}  // namespace kinlex
