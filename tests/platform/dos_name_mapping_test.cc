#include "platform/dos_name_mapping.h"

#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Waits until none of the directories has changed for longer than a kept
// listing needs (the default of DirectoryListings), so that a listing read
// now is kept; false when the clock never gets there.
bool waitUntilSettled(const std::vector<std::string>& directories) {
  const auto nanoseconds = [](const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  for (int attempt = 0; attempt < 1000; ++attempt) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    bool settled = true;
    for (const std::string& directory : directories) {
      struct stat info {};
      if (::stat(directory.c_str(), &info) != 0) return false;
      settled = settled && nanoseconds(info.st_ctim) + 100'000'000 < nanoseconds(now);
    }
    if (settled) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A database directory whose spelling differs from the DOS names', with
// its listings kept once read.
class Scene {
 public:
  Scene() {
    dir_.write("Up/Data/name2.dat", "names");
    dir_.write("Up/Data/INDIV2.DAT", "individuals");
  }

  std::string host(const std::string& relative) const { return dir_.file(relative); }
  std::optional<std::string> map(const std::string& name, SpellingAmbiguity* ambiguity = nullptr) {
    return mapDosName(dir_.path(), name, ambiguity, &listings_);
  }
  std::optional<std::string> mapByReading(const std::string& name) { return mapDosName(dir_.path(), name); }

  // The listings of every directory on the way kept, and each name mapped
  // once more from them without reading a directory.
  void keepListings() {
    ASSERT_TRUE(waitUntilSettled({dir_.path(), host("Up"), host("Up/Data")}));
    ASSERT_EQ(map("C:\\UP\\DATA\\NAME2.DAT"), host("Up/Data/name2.dat"));
    ASSERT_EQ(map("C:\\UP\\DATA\\NAME2.NEW"), host("Up/Data/NAME2.NEW"));
    const uint64_t reads = listings_.reads();
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(map("C:\\UP\\DATA\\NAME2.DAT"), host("Up/Data/name2.dat"));
    EXPECT_EQ(map("C:\\UP\\DATA\\NAME2.NEW"), host("Up/Data/NAME2.NEW"));
    EXPECT_EQ(map("\\up\\data\\indiv2.dat"), host("Up/Data/INDIV2.DAT"));
    EXPECT_EQ(listings_.reads(), reads) << "a kept listing should have answered";
  }

  TempDir dir_;
  DirectoryListings listings_;
};

class KeptListings : public Scene, public ::testing::Test {};

TEST_F(KeptListings, AnswerAsReadingDoesUntilTheDirectoryChanges) {
  keepListings();
}

// Another program changes the directories between two lookups: the kept
// listings give way, and every name maps as reading the directories maps it.
TEST(KeptListingsChanged, ByAnotherProgramAreSeen) {
  struct Change {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* name;
    const char* hostRelative;  // nullptr: ambiguous
  };
  const std::vector<Change> changes = {
      {"a second spelling of the file", [](const TempDir& d) { d.write("Up/Data/Name2.dat", "x"); },
       "C:\\UP\\DATA\\NAME2.DAT", nullptr},
      {"the exact spelling made", [](const TempDir& d) { d.write("Up/Data/NAME2.DAT", "x"); },
       "C:\\UP\\DATA\\NAME2.DAT", "Up/Data/NAME2.DAT"},
      {"a new name made in the other letter case", [](const TempDir& d) { d.write("Up/Data/name2.new", "x"); },
       "C:\\UP\\DATA\\NAME2.NEW", "Up/Data/name2.new"},
      {"the file removed", [](const TempDir& d) { fs::remove(d.file("Up/Data/name2.dat")); },
       "C:\\UP\\DATA\\NAME2.DAT", "Up/Data/NAME2.DAT"},
      {"the directory renamed, another in its place",
       [](const TempDir& d) {
         fs::rename(d.file("Up/Data"), d.file("Up/Old"));
         d.write("Up/data/name2.DAT", "x");
       },
       "C:\\UP\\DATA\\NAME2.DAT", "Up/data/name2.DAT"},
      {"the directory replaced under the same name",
       [](const TempDir& d) {
         fs::remove_all(d.file("Up/Data"));
         d.write("Up/Data/Name2.Dat", "x");
       },
       "C:\\UP\\DATA\\NAME2.DAT", "Up/Data/Name2.Dat"},
      {"the parent renamed, a second spelling of it made",
       [](const TempDir& d) {
         fs::rename(d.file("Up"), d.file("Gone"));
         d.write("UP/DATA/NAME2.DAT", "x");
       },
       "C:\\UP\\DATA\\NAME2.DAT", "UP/DATA/NAME2.DAT"},
      {"a second spelling of the parent",
       [](const TempDir& d) { fs::create_directories(d.file("uP/Data")); }, "C:\\UP\\DATA\\NAME2.DAT", nullptr},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    Scene scene;
    scene.keepListings();
    change.make(scene.dir_);
    SpellingAmbiguity ambiguity;
    const std::optional<std::string> mapped = scene.map(change.name, &ambiguity);
    EXPECT_EQ(mapped, scene.mapByReading(change.name));
    if (change.hostRelative) {
      EXPECT_EQ(mapped, scene.host(change.hostRelative));
    } else {
      EXPECT_EQ(mapped, std::nullopt);
      EXPECT_EQ(ambiguity.candidates.size(), 2u);
    }
  }
}

// One file under two names that differ only in letter case, as a directory
// that ignores letter case shows it: the kept listing answers as the
// reading does, the exact spelling taken, a third spelling ambiguous.
TEST_F(KeptListings, TwoNamesOfOneFileAnswerFromTheKeptListing) {
  dir_.write("links/Link.dat", "linked");
  fs::create_hard_link(dir_.file("links/Link.dat"), dir_.file("links/lINK.DAT"));
  ASSERT_TRUE(waitUntilSettled({dir_.path(), host("links")}));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "read" : "kept");
    EXPECT_EQ(map("C:\\LINKS\\Link.dat"), host("links/Link.dat"));
    EXPECT_EQ(map("C:\\links\\lINK.DAT"), host("links/lINK.DAT"));
    SpellingAmbiguity ambiguity;
    EXPECT_EQ(map("C:\\LINKS\\LINK.DAT", &ambiguity), std::nullopt);
    EXPECT_EQ(ambiguity.candidates, (std::vector<std::string>{"Link.dat", "lINK.DAT"}));
  }
}

// A directory that changed too recently for its change time to tell a
// later change apart is read again on every lookup.
TEST(UnsettledListings, AreReadEachTime) {
  TempDir dir;
  dir.write("Data/name2.dat", "names");
  DirectoryListings listings(int64_t{3600} * 1000000000);
  for (int round = 1; round <= 3; ++round) {
    EXPECT_EQ(mapDosName(dir.path(), "C:\\DATA\\NAME2.DAT", nullptr, &listings), dir.file("Data/name2.dat"));
    EXPECT_EQ(listings.reads(), 2u * round);  // the root and Data
  }
}

}  // namespace
}  // namespace kinlex
