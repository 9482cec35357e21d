// Plans of name changes: their moments, the check that the names present
// always tell how far a plan got, the journal, and running and undoing one.
#include "rebuild/file_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "rebuild/restore.h"
#include "replacement_run.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;
using Names = std::set<std::string>;

PlanStep rename(const std::string& from, const std::string& to) { return {PlanStep::Kind::Rename, from, to}; }
PlanStep create(const std::string& name) { return {PlanStep::Kind::Create, name, ""}; }
PlanStep remove(const std::string& name) { return {PlanStep::Kind::Delete, name, ""}; }

TEST(FilePlan, MomentsFollowTheStepsWithBothNamesInTheMiddleOfARename) {
  // A rename adds two moments, one with both names and one with the new name alone, while a create
  // or a delete adds one. With the start that gives 1 + 2 + 1 + 1 = 5 sets here.
  const FilePlan plan{"test", {rename("A.DAT", "A.OLD"), create("M.JNS"), remove("B.DEL")}};
  EXPECT_EQ(planMoments(plan), (std::vector<Names>{{"A.DAT", "B.DEL"},
                                                   {"A.DAT", "A.OLD", "B.DEL"},
                                                   {"A.OLD", "B.DEL"},
                                                   {"A.OLD", "B.DEL", "M.JNS"},
                                                   {"A.OLD", "M.JNS"}}));
  EXPECT_EQ(planNames(plan), (Names{"A.DAT", "A.OLD", "B.DEL", "M.JNS"}));
}

TEST(FilePlan, OnlyAPlanWhoseMomentsAllDifferIsSound) {
  struct Case {
    const char* label;
    FilePlan plan;
    bool sound;
  };
  // A plan is unsound when two of its moments hold the same names, since a restart could not tell
  // them apart. In the swap of one file, the first rename half made shows A.DAT, A.OLD and A.SWP,
  // and so does the second rename half made. With two files, B.SWP is already there when A.OLD
  // goes back to A.DAT, so those two moments differ. The last cases break other rules: a target
  // that is taken, a source that is gone, or a name of the wrong form.
  const std::vector<Case> cases = {
      {"a rename", {"", {rename("A.DAT", "A.OLD")}}, true},
      {"a swap without a marker ends where it began",
       {"", {rename("A.DAT", "A.SWP"), rename("A.OLD", "A.DAT"), rename("A.SWP", "A.OLD")}},
       false},
      {"a marker tells the end from the start",
       {"", {rename("A.DAT", "A.SWP"), create("M.JNS"), rename("A.SWP", "A.DAT")}},
       true},
      {"one file swapped: two renames leave the same names half-way",
       {"", {rename("A.DAT", "A.SWP"), rename("A.OLD", "A.DAT"), create("M.JNS"), rename("A.SWP", "A.OLD")}},
       false},
      {"two files swapped",
       {"",
        {rename("A.DAT", "A.SWP"), rename("B.DAT", "B.SWP"), rename("A.OLD", "A.DAT"), rename("B.OLD", "B.DAT"),
         create("M.JNS"), rename("A.SWP", "A.OLD"), rename("B.SWP", "B.OLD")}},
       true},
      {"a rename onto a name that is there", {"", {rename("A.DAT", "A.OLD"), rename("B.DAT", "A.OLD")}}, false},
      {"a name renamed twice away", {"", {rename("A.DAT", "A.OLD"), rename("A.DAT", "A.NEW")}}, false},
      {"a marker made twice", {"", {create("M.JNS"), remove("M.JNS"), create("M.JNS")}}, false},
      {"a name with a directory", {"", {rename("A.DAT", "../A.DAT")}}, false},
      {"a name in lower case", {"", {rename("a.dat", "A.OLD")}}, false},
      {"a name without a dot", {"", {remove("KINLEX")}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(planIsSound(c.plan), c.sound) << c.label;
}

TEST(FilePlan, TheRestorePlansAreSound) {
  EXPECT_TRUE(planIsSound(swapPlan()));
  // Counting from 0 to 7 gives every combination of the three flags, one bit for each: 5 is true,
  // false, true.
  for (int present = 0; present < 8; ++present) {
    const std::array<bool, 3> previous = {(present & 1) != 0, (present & 2) != 0, (present & 4) != 0};
    EXPECT_TRUE(planIsSound(originalsPlan(previous))) << present;
  }
}

TEST(FilePlan, JournalTextRoundTripsAndAnyDamageIsSeen) {
  const FilePlan plan = swapPlan();
  const std::string text = encodeFilePlan(plan);
  FilePlan decoded;
  ASSERT_TRUE(decodeFilePlan(text, &decoded));
  EXPECT_EQ(decoded.purpose, plan.purpose);
  // Encoding the decoded plan again compares its steps as well, without going through them one by
  // one.
  EXPECT_EQ(encodeFilePlan(decoded), text);
  EXPECT_TRUE(isFilePlanText(text));

  std::vector<std::pair<std::string, std::string>> damaged = {
      {"torn", text.substr(0, text.size() / 2)},
      {"without its last line end", text.substr(0, text.size() - 1)},
      {"empty", ""},
  };
  // Flipping the lowest bit always changes the byte, so no altered text equals the original. Each
  // seventh byte is tried, which spreads the damage over the whole text.
  for (size_t i = 0; i < text.size(); i += 7) {
    std::string altered = text;
    altered[i] = static_cast<char>(altered[i] ^ 0x01);
    damaged.push_back({"byte " + std::to_string(i) + " altered", altered});
  }
  for (const auto& [label, bad] : damaged) EXPECT_FALSE(decodeFilePlan(bad, &decoded)) << label;

  // The journal of a replacement is another kind of text. It must not pass for a plan, or a
  // restart would take one for the other.
  ReplacementJournal replacement;
  replacement.newFileSizes = {105, 368, 84};
  EXPECT_FALSE(isFilePlanText(encodeJournal(replacement)));
  EXPECT_FALSE(decodeFilePlan(encodeJournal(replacement), &decoded));
}

// Each test starts at moment 0 of a plan that swaps A.DAT and A.OLD through A.SWP and then deletes
// B.DEL. The contents "new" and "old" show which file ended under which name, which the names
// alone cannot tell after a swap.
class PlanRunTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Initialised from dir, so it has to be declared after it.
  std::string dataPath = testing::dosDirectory(dir.path());
  std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
  // Three renames of two moments each, a create and a delete put the end at moment 8. Moments 1
  // and 3 hold the same names, moment 5 is the first with M.JNS, and moment 8 is the first without
  // B.DEL.
  const FilePlan plan{"test",
                      {rename("A.DAT", "A.SWP"), rename("A.OLD", "A.DAT"), create("M.JNS"),
                       rename("A.SWP", "A.OLD"), remove("B.DEL")}};

  void SetUp() override {
    dir.write("A.DAT", "new");
    dir.write("A.OLD", "old");
    dir.write("B.DEL", "doomed");
  }
};

TEST_F(PlanRunTest, RunFromTheStartMakesEveryStepAndFindsEachMoment) {
  EXPECT_EQ(findMoment(*host, dataPath, plan), 0);
  int reached = -1;
  FileError failure;
  ASSERT_EQ(runPlanFrom(*host, dataPath, plan, 0, &reached, &failure), 0);
  EXPECT_EQ(reached, 8);
  EXPECT_EQ(findMoment(*host, dataPath, plan), 8);
  EXPECT_EQ(dir.read("A.DAT"), "old");
  EXPECT_EQ(dir.read("A.OLD"), "new");
  EXPECT_FALSE(dir.exists("B.DEL"));
  EXPECT_TRUE(dir.exists("M.JNS"));
}

TEST_F(PlanRunTest, NamesOfNoMomentAreFoundAsNone) {
  dir.write("A.SWP", "a third file");
  // The names decide here, not the contents: A.SWP is a separate file, yet the names are those of
  // moment 1. Moment 3 has them too, and the earlier one is expected.
  EXPECT_EQ(findMoment(*host, dataPath, plan), 1);  // both names: the first rename half made
  std::remove(dir.file("A.DAT").c_str());
  std::remove(dir.file("A.OLD").c_str());
  // A.SWP and B.DEL alone belong to no moment, because A.DAT or A.OLD is present at each of them.
  EXPECT_EQ(findMoment(*host, dataPath, plan), -1);
}

// A rename stopped between its link and its unlink: the run forward drops
// the old name, the undo the new one; either way one file, one name.
TEST_F(PlanRunTest, ARenameStoppedHalfWayIsFinishedOrUndone) {
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "undo");
    // Puts the three files back with their first contents for the second pass; the forward pass
    // has swapped two of them and deleted B.DEL.
    SetUp();
    // A hard link gives one file both names, which is the state between the two halves of the
    // first rename.
    ASSERT_EQ(::link(dir.file("A.DAT").c_str(), dir.file("A.SWP").c_str()), 0);
    ASSERT_EQ(findMoment(*host, dataPath, plan), 1);
    FileError failure;
    if (forward) {
      int reached = -1;
      ASSERT_EQ(runPlanFrom(*host, dataPath, plan, 1, &reached, &failure), 0);
      EXPECT_EQ(dir.read("A.DAT"), "old");
      EXPECT_EQ(dir.read("A.OLD"), "new");
    } else {
      ASSERT_EQ(undoPlanFrom(*host, dataPath, plan, 1, &failure), 0);
      EXPECT_EQ(dir.read("A.DAT"), "new");
      EXPECT_EQ(dir.read("A.OLD"), "old");
      EXPECT_FALSE(dir.exists("A.SWP"));
    }
    // SetUp does not remove these two names, and either one left over would keep the next pass
    // from starting at moment 0. A name that is already absent does no harm, as the result is
    // ignored.
    std::remove(dir.file("A.SWP").c_str());
    std::remove(dir.file("M.JNS").c_str());
  }
}

// A failure at any step, the undo from where it stopped: the names of
// moment 0 again, each file under its first name; past the deletion the
// undo refuses.
TEST_F(PlanRunTest, EveryStepThatFailsIsUndoneBackToTheStart) {
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    TempDir fresh;
    fresh.write("A.DAT", "new");
    fresh.write("A.OLD", "old");
    fresh.write("B.DEL", "doomed");
    const std::string path = testing::dosDirectory(fresh.path());
    FaultyFileSystem fs(*host);
    // One fault for each of the first four steps, in plan order. The last one waits for the second
    // rename that involves A.SWP, because the first step already names it as its target.
    const std::vector<Fault> faults = {{"rename", "A.DAT", 1, EIO},
                                       {"rename", "A.OLD", 1, EIO},
                                       {"open", "M.JNS", 1, EIO},
                                       {"rename", "A.SWP", 2, EIO}};
    fs.addFault(faults[static_cast<size_t>(step - 1)]);
    int reached = -1;
    FileError failure;
    ASSERT_EQ(runPlanFrom(fs, path, plan, 0, &reached, &failure), -1);
    EXPECT_EQ(failure.reason, "Input/output error");
    // The moment reported by the stopped run must agree with what the names in the directory say,
    // since a restart has nothing but those names to go by.
    EXPECT_EQ(reached, findMoment(fs, path, plan));
    ASSERT_EQ(undoPlanFrom(fs, path, plan, reached, &failure), 0);
    EXPECT_EQ(fresh.read("A.DAT"), "new");
    EXPECT_EQ(fresh.read("A.OLD"), "old");
    EXPECT_EQ(fresh.read("B.DEL"), "doomed");
    EXPECT_FALSE(fresh.exists("M.JNS"));
    EXPECT_FALSE(fresh.exists("A.SWP"));
  }
  FileError failure;
  // At moment 8 B.DEL has been deleted and its contents cannot be brought back. The directory of
  // the fixture is still untouched here, so the refusal follows from the moment passed in.
  EXPECT_EQ(undoPlanFrom(*host, dataPath, plan, 8, &failure), -1);
}

}  // namespace
}  // namespace kinlex
