#include "database/validation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "driver/phase_services.h"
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

class ValidationTest : public DatabaseFixture {
 protected:
  // A sound database: 3 names, 2 individuals, 1 marriage.
  void writeSoundDatabase() {
    writeNames(3, {"Adams", "Baker", "Name"});
    writeIndividuals(2, {individualRecord(allRefs(1)), individualRecord(allRefs(2))});
    writeMarriages(1, {marriageRecord({1, 2, 0, 0, 0})});
  }

  // Runs the check on the phase screen and returns what it left on screen;
  // fails the test unless the run ended after a key, with nothing changed.
  std::string stopMessage() {
    const auto before = dir.snapshot();
    showPhaseMessage(state, "Gathering information");
    console.keys({'x'});
    EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), kExitStopped);
    EXPECT_EQ(console.backend().pendingKeys(), 0u);
    EXPECT_EQ(dir.snapshot(), before);
    return screenDump();
  }
};

TEST_F(ValidationTest, SoundAndLongerFilesPass) {
  writeSoundDatabase();
  // Records behind the stated count are fine.
  writeMarriages(1, {marriageRecord({1, 2, 0, 0, 0}), marriageRecord({3, 0, 0, 0, 0})});
  const auto before = dir.snapshot();
  EXPECT_EQ(runUntilExit([&] { checkDatabaseFiles(state); }), -1);
  EXPECT_EQ(dir.snapshot(), before);
}

struct ShortCase {
  const char* file;
  const char* stated;  // "the header states N items"
  const char* held;
};

class ShortFileTest : public ValidationTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortFileTest, ShorterThanItsHeaderStopsNamingFileAndBothCounts) {
  writeSoundDatabase();
  const std::string file = GetParam().file;
  if (file == kNameFile) writeNames(5, {"Adams", "Baker", "Name"});
  if (file == kIndividualFile) writeIndividuals(4, {individualRecord(allRefs(1))});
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
  dir.write(kMarriageFile, std::string(" 0   "));
  const std::string screen = stopMessage();
  EXPECT_NE(screen.find(state.dataPath + kMarriageFile + " is too short to hold its header record"),
            std::string::npos)
      << screen;
}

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
  faulty.addFault({"open", kMarriageFile, 0, EACCES});
  state.files = &faulty;
  const std::string screen = stopMessage();
  EXPECT_NE(screen.find(state.dataPath + kMarriageFile), std::string::npos) << screen;
  EXPECT_NE(screen.find("Permission denied"), std::string::npos) << screen;
}


}  // namespace
}  // namespace kinlex
