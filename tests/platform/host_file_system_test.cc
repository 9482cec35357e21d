/*
 * Checks how DOS-style names find files on a host that tells letter case apart, and how opening,
 * writing, renaming, deleting and failing behave once a name is found. The fixture tests build a
 * fresh mixed-case tree and use its root as drive C:, while the later tests root the file system
 * at "/" and pass host paths as names. Results are mostly confirmed around the interface under
 * test, by reading the temporary directory directly or calling stat. The file system keeps the
 * last failure, including those of the handles it opened, so a test looks at lastError() before it
 * makes the next failing call.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

// A database directory in mixed case under a temporary host root.
class HostFileSystemTest : public ::testing::Test {
 protected:
  // The file system is made while the directory is still empty and the entries are written
  // afterwards, so the tests also need names to be looked up when asked for, not when the file
  // system is made.
  HostFileSystemTest() : fs_(makeHostFileSystem(dir_.path())) {
    // Later tests count on these bytes: "names" is 5 bytes long for the read at the end of a file,
    // and "individuals" is 11 for the size seen through a link.
    dir_.write("PaF/Data/name2.dat", "names");
    dir_.write("PaF/Data/INDIV2.DAT", "individuals");
    // These three names differ only in letter case. The host's temporary directory must keep them
    // apart, or the writes would land in one file and the exact-spelling tests would fail.
    dir_.write("Both/Exact.TXT", "exact");
    dir_.write("Both/EXACT.txt", "other");
    dir_.write("Both/exact.txt", "lower");
    std::filesystem::create_directories(dir_.file("PaF/Data/Sub.Dir"));
    // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
    // and the "a" of "alogie" is one.
    dir_.write("G\xC3\xA9n\xC3\xA9" "alogie/NAME2.DAT", "accented");  // "Généalogie" in UTF-8
  }

  // Builds the expected path and does not need the entry to exist; tests also use it for links
  // they are about to create.
  std::string host(const std::string& relative) const { return dir_.file(relative); }

  // Must stay declared before fs_: members are initialised in declaration order and the
  // constructor passes dir_.path() to makeHostFileSystem. Destruction runs the other way, so the
  // file system goes before its directory.
  TempDir dir_;
  std::unique_ptr<FileSystem> fs_;
};

struct MappingCase {
  const char* dosName;
  const char* hostRelative;  // under the host root; nullptr when the name cannot be mapped
};

// Each parameter runs as a test of its own with its own fixture tree, so no case sees what another
// left behind.
class NameMapping : public HostFileSystemTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(NameMapping, MapsOntoTheHostEntry) {
  const MappingCase& c = GetParam();
  // A name that cannot be mapped is reported as an empty path, which the table writes as nullptr
  // to keep it apart from a real relative path.
  if (c.hostRelative == nullptr) {
    EXPECT_EQ(fs_->hostPath(c.dosName), "") << c.dosName;
  } else {
    EXPECT_EQ(fs_->hostPath(c.dosName), host(c.hostRelative)) << c.dosName;
  }
}

// Empty and "." parts are dropped but ".." is kept, so SUB.DIR\..\NAME2.DAT becomes
// Sub.Dir/../name2.dat, and a trailing backslash becomes a trailing slash. "C:PAF" without a
// separator still starts at the root. From the first part that does not exist, the rest keeps the
// typed spelling, as in NEWDIR/NAME2.DAT. An ambiguous part in the middle makes the whole name
// unmappable, even though NAME2.DAT below it is not itself ambiguous.
INSTANTIATE_TEST_SUITE_P(
    DosNames, NameMapping,
    ::testing::Values(MappingCase{"C:\\PAF\\DATA\\NAME2.DAT", "PaF/Data/name2.dat"},
                      MappingCase{"c:\\paf\\data\\name2.dat", "PaF/Data/name2.dat"},
                      MappingCase{"\\PAF\\DATA\\INDIV2.DAT", "PaF/Data/INDIV2.DAT"},
                      MappingCase{"/PAF/DATA\\INDIV2.DAT", "PaF/Data/INDIV2.DAT"},
                      MappingCase{"C:PAF\\DATA\\INDIV2.DAT", "PaF/Data/INDIV2.DAT"},
                      MappingCase{"C:\\PAF\\\\DATA\\.\\NAME2.DAT", "PaF/Data/name2.dat"},
                      MappingCase{"C:\\PAF\\DATA\\SUB.DIR\\", "PaF/Data/Sub.Dir/"},
                      MappingCase{"C:\\PAF\\DATA\\SUB.DIR\\..\\NAME2.DAT", "PaF/Data/Sub.Dir/../name2.dat"},
                      // Not there yet: created with the spelling the program uses.
                      MappingCase{"C:\\PAF\\DATA\\INDIV2.NEW", "PaF/Data/INDIV2.NEW"},
                      MappingCase{"C:\\NEWDIR\\NAME2.DAT", "NEWDIR/NAME2.DAT"},
                      // The exact spelling wins; several that differ only in
                      // case and none exact: no guess, the name maps to nothing.
                      MappingCase{"C:\\BOTH\\exact.txt", "Both/exact.txt"},
                      MappingCase{"C:\\BOTH\\EXACT.txt", "Both/EXACT.txt"},
                      MappingCase{"C:\\BOTH\\EXACT.TXT", nullptr},
                      MappingCase{"C:\\BOTH\\EXACT.TXT\\NAME2.DAT", nullptr},
                      // Typed at the keyboard: PC character set bytes (0x82 = é).
                      MappingCase{"C:\\G\x82N\x82" "ALOGIE\\NAME2.DAT", "G\xC3\xA9n\xC3\xA9" "alogie/NAME2.DAT"},
                      // From the command line: UTF-8 as the shell passes it.
                      MappingCase{"/G\xC3\xA9N\xC3\xA9" "ALOGIE\\NAME2.DAT", "G\xC3\xA9n\xC3\xA9" "alogie/NAME2.DAT"},
                      MappingCase{"A:\\NAME2.DAT", nullptr}, MappingCase{"b:\\NAME2.DAT", nullptr},
                      MappingCase{"D:\\PAF\\DATA\\NAME2.DAT", nullptr}, MappingCase{"", nullptr}));

// A directory and its copy that differ only in letter case: the one typed
// is taken; typed in a third spelling, neither is, and the file system says
// why, naming both.
TEST_F(HostFileSystemTest, SpellingLikeSeveralEntriesIsAmbiguous) {
  // The two copies hold different bytes, so reading the file tells which directory the name
  // reached.
  dir_.write("case/Fam/NAME2.DAT", "upper");
  dir_.write("case/fam/NAME2.DAT", "lower");
  dir_.write("case/Only/NAME2.DAT", "only");
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: ambiguous
  };
  const Case cases[] = {{"C:\\case\\fam\\NAME2.DAT", "lower"},
                        {"C:\\CASE\\Fam\\NAME2.DAT", "upper"},
                        {"C:\\CASE\\ONLY\\NAME2.DAT", "only"},  // one entry in another case: found
                        {"C:\\CASE\\FAM\\NAME2.DAT", nullptr},
                        {"C:\\case\\fAm\\", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A name that resolves must give an empty ambiguity text and open the right copy; the other
    // branch checks that every query refuses instead of picking one.
    if (c.bytes) {
      EXPECT_EQ(fs_->spellingAmbiguity(c.name), "");
      auto file = fs_->open(c.name, OpenMode::Read);
      ASSERT_NE(file, nullptr);
      char buffer[16] = {};
      size_t got = 0;
      ASSERT_EQ(file->readAt(0, buffer, sizeof buffer, &got), 0);
      EXPECT_EQ(std::string(buffer, got), c.bytes);
    } else {
      // The message quotes the part as it was typed, so the expected text depends on the case:
      // "FAM" for the fourth name and "fAm" for the fifth.
      const std::string typed = std::string(c.name).find("fAm") != std::string::npos ? "fAm" : "FAM";
      // The directory appears in its host spelling, "case", even when "CASE" was typed, and the
      // candidates are listed with Fam before fam.
      EXPECT_EQ(fs_->spellingAmbiguity(c.name), "In " + host("case") + " several names differ from " + typed +
                                                    " only in letter case, and none is spelled exactly so: Fam, fam.");
      EXPECT_FALSE(fs_->directoryExists(c.name));
      EXPECT_FALSE(fs_->fileExists(c.name));
      EXPECT_EQ(fs_->open(c.name, OpenMode::Read), nullptr);
      EXPECT_EQ(fs_->hostPath(c.name), "");
    }
  }
  EXPECT_EQ(fs_->spellingAmbiguity("C:\\CASE\\NOSUCH\\NAME2.DAT"), "");  // absent is not ambiguous
}

// One file under two names that differ only in letter case, as a directory
// that ignores letter case would show it: the name spelled exactly is still
// taken as spelled, a third spelling is still ambiguous.
TEST_F(HostFileSystemTest, TwoNamesOfOneFileInOtherCasesAreTakenAsSpelled) {
  dir_.write("links/Link.dat", "linked");
  // A hard link gives both names the same inode. That the two entries are one file must not settle
  // the choice: LINK.DAT matches neither exactly and still maps to nothing.
  std::filesystem::create_hard_link(dir_.file("links/Link.dat"), dir_.file("links/lINK.DAT"));
  EXPECT_EQ(fs_->hostPath("C:\\LINKS\\Link.dat"), host("links/Link.dat"));
  EXPECT_EQ(fs_->hostPath("C:\\links\\lINK.DAT"), host("links/lINK.DAT"));
  EXPECT_EQ(fs_->hostPath("C:\\links\\LINK.DAT"), "");
  // Ambiguous entries inside a directory do not affect the mapping of the directory itself.
  EXPECT_EQ(fs_->hostPath("C:\\links\\"), host("links/"));
}

TEST_F(HostFileSystemTest, ExactSpellingOpensItsOwnFile) {
  // Three spellings of one name: each exact one reads its own bytes.
  for (const auto& [dosName, bytes] : {std::pair{"C:\\BOTH\\Exact.TXT", "exact"}, std::pair{"C:\\BOTH\\exact.txt", "lower"},
                                       std::pair{"C:\\BOTH\\EXACT.txt", "other"}}) {
    auto file = fs_->open(dosName, OpenMode::Read);
    ASSERT_NE(file, nullptr) << dosName;
    char buffer[16] = {};
    size_t got = 0;
    ASSERT_EQ(file->readAt(0, buffer, sizeof buffer, &got), 0);
    EXPECT_EQ(std::string(buffer, got), bytes) << dosName;
  }
}

TEST_F(HostFileSystemTest, DirectoryAndFileQueries) {
  // "C:\" and "\" both mean the host root, and the checks below show that a directory is found
  // with or without a trailing separator.
  EXPECT_TRUE(fs_->directoryExists("C:\\"));
  EXPECT_TRUE(fs_->directoryExists("\\"));
  EXPECT_TRUE(fs_->directoryExists("C:\\PAF\\DATA\\"));
  EXPECT_TRUE(fs_->directoryExists("C:\\PAF\\DATA"));
  EXPECT_TRUE(fs_->directoryExists("C:\\PAF\\DATA\\SUB.DIR\\"));
  EXPECT_FALSE(fs_->directoryExists(""));
  EXPECT_FALSE(fs_->directoryExists("A:\\"));
  EXPECT_FALSE(fs_->directoryExists("B:\\"));
  EXPECT_FALSE(fs_->directoryExists("A:\\PAF\\"));
  EXPECT_FALSE(fs_->directoryExists("C:\\PAF\\NOWHERE\\"));
  EXPECT_FALSE(fs_->directoryExists("C:\\PAF\\DATA\\NAME2.DAT\\"));  // a file is not a directory

  EXPECT_TRUE(fs_->fileExists("C:\\PAF\\DATA\\NAME2.DAT"));
  EXPECT_FALSE(fs_->fileExists("C:\\PAF\\DATA\\SUB.DIR"));  // directories do not count
  EXPECT_FALSE(fs_->fileExists("C:\\PAF\\DATA\\MARR2.DAT"));
  EXPECT_FALSE(fs_->fileExists("A:\\NAME2.DAT"));
  EXPECT_FALSE(fs_->fileExists(""));
}

// The queries look through a link at what it names, as stat does; a link
// that leads nowhere names nothing.
TEST_F(HostFileSystemTest, QueriesFollowLinks) {
  std::filesystem::create_symlink(host("PaF/Data/INDIV2.DAT"), host("PaF/Data/LINK.DAT"));
  std::filesystem::create_symlink(host("PaF/Data/Sub.Dir"), host("PaF/Data/LINKDIR"));
  // A symbolic link can be created without its target, so this one stays broken and must count as
  // neither file nor directory.
  std::filesystem::create_symlink(host("PaF/Data/ABSENT"), host("PaF/Data/BROKEN"));
  struct Case {
    const char* name;
    bool file;
    bool directory;
    uint64_t size;  // of what fileInfo finds, when it finds a file
  };
  // 11 is the length of "individuals": through LINK.DAT the size must be that of the file, not of
  // the link.
  for (const Case& c : {Case{"C:\\PaF\\Data\\LINK.DAT", true, false, 11}, Case{"C:\\PaF\\Data\\INDIV2.DAT", true, false, 11},
                        Case{"C:\\PaF\\Data\\LINKDIR", false, true, 0}, Case{"C:\\PaF\\Data\\BROKEN", false, false, 0}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs_->fileExists(c.name), c.file);
    EXPECT_EQ(fs_->directoryExists(c.name), c.directory);
    FileInfo info;
    const int result = fs_->fileInfo(c.name, &info);
    // fileInfo succeeds for directories as well as files, unlike fileExists, and fails for the
    // broken link.
    EXPECT_EQ(result == 0, c.file || c.directory);
    if (c.file) {
      EXPECT_EQ(info.size, c.size);
    }
    if (c.directory) {
      // Only the owner's bits are compared, since those of group and others depend on the umask of
      // the run.
      EXPECT_EQ(info.mode & 0700, 0700u);
    }
  }
}

TEST_F(HostFileSystemTest, HostPathsAsTheCommandLineGivesThem) {
  // With host root "/", an absolute host path upper-cased still finds the directory.
  auto rootFs = makeHostFileSystem("/");
  // The temporary path keeps its spelling. The last two parts are upper-cased and end in a
  // backslash, so both separators occur in one name.
  const std::string dosForm = dir_.path() + "/PAF/DATA\\";
  EXPECT_TRUE(rootFs->directoryExists(dosForm));
  EXPECT_TRUE(rootFs->fileExists(dosForm + "NAME2.DAT"));
  EXPECT_EQ(rootFs->hostPath(dosForm + "NAME2.DAT"), host("PaF/Data/name2.dat"));
}

TEST_F(HostFileSystemTest, NameWithoutDriveOrSeparatorIsRelativeToTheWorkingDirectory) {
  // The working directory belongs to the whole process. It is put back before the results are
  // checked, so a failed expectation cannot leave later tests in the temporary directory.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path() + "/PaF");
  const std::string mapped = fs_->hostPath("DATA\\NAME2.DAT");
  const bool exists = fs_->fileExists("DATA\\NAME2.DAT");
  std::filesystem::current_path(previous);
  // The result stays relative, without the host root in front: from PaF, DATA is matched to Data
  // and NAME2.DAT to name2.dat.
  EXPECT_EQ(mapped, "Data/name2.dat");
  EXPECT_TRUE(exists);
}

TEST_F(HostFileSystemTest, FreeSpaceAnswersOnlyForPresentDrives) {
  uint64_t bytes = 0;
  EXPECT_TRUE(fs_->queryFreeSpace("C:\\", &bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_TRUE(fs_->queryFreeSpace("C:\\PAF\\DATA\\", &bytes));
  EXPECT_FALSE(fs_->queryFreeSpace("A:\\", &bytes));
}

TEST_F(HostFileSystemTest, NewFileIsCreatedAsSpelledWithReadableMode) {
  auto file = fs_->open("C:\\PAF\\DATA\\INDIV2.NEW", OpenMode::Update);
  // Update creates a missing file instead of failing, and the new entry keeps the typed capitals
  // because there is no host spelling to follow.
  ASSERT_NE(file, nullptr) << fs_->lastError().describe();
  ASSERT_EQ(file->writeAt(0, "abc", 3), 0);
  ASSERT_EQ(file->close(), 0);
  EXPECT_EQ(dir_.read("PaF/Data/INDIV2.NEW"), "abc");
  struct stat info {};
  ASSERT_EQ(::stat(host("PaF/Data/INDIV2.NEW").c_str(), &info), 0);
  // Reading and writing for the owner are required; the other bits are left open because the umask
  // may remove them.
  EXPECT_EQ(info.st_mode & 0600, 0600u);
}

TEST_F(HostFileSystemTest, OpenModesKeepOrEmpty) {
  dir_.write("PaF/Data/keep.lst", "0123456789");
  {
    // Each block closes or drops its handle before the next mode opens the same file. KEEP.LST
    // must find keep.lst each time, or the content checks on keep.lst would fail.
    auto file = fs_->open("C:\\PAF\\DATA\\KEEP.LST", OpenMode::Update);
    ASSERT_NE(file, nullptr);
    // Two bytes at offset 2 replace "23" of "0123456789", which gives "01ab456789" with the length
    // still 10.
    ASSERT_EQ(file->writeAt(2, "ab", 2), 0);
    ASSERT_EQ(file->close(), 0);
  }
  EXPECT_EQ(dir_.read("PaF/Data/keep.lst"), "01ab456789");  // never shortened
  {
    auto file = fs_->open("C:\\PAF\\DATA\\KEEP.LST", OpenMode::Append);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->append("XY", 2), 0);
    ASSERT_EQ(file->close(), 0);
  }
  EXPECT_EQ(dir_.read("PaF/Data/keep.lst"), "01ab456789XY");
  {
    auto file = fs_->open("C:\\PAF\\DATA\\KEEP.LST", OpenMode::Truncate);
    ASSERT_NE(file, nullptr);
    // Starts at a value the empty file cannot have, so a size() that succeeds without storing
    // anything is noticed.
    uint64_t size = 99;
    ASSERT_EQ(file->size(&size), 0);
    EXPECT_EQ(size, 0u);
  }
  EXPECT_EQ(dir_.read("PaF/Data/keep.lst"), "");
}

TEST_F(HostFileSystemTest, ReadModeNeitherCreatesNorWrites) {
  EXPECT_EQ(fs_->open("C:\\PAF\\DATA\\MARR2.DAT", OpenMode::Read), nullptr);
  EXPECT_FALSE(dir_.exists("PaF/Data/MARR2.DAT"));
  // The message carries the DOS name as the caller gave it, not the host path it was mapped to.
  EXPECT_EQ(fs_->lastError().describe(), "Could not open C:\\PAF\\DATA\\MARR2.DAT: " + std::string(std::strerror(ENOENT)));

  auto file = fs_->open("C:\\PAF\\DATA\\NAME2.DAT", OpenMode::Read);
  ASSERT_NE(file, nullptr);
  // The write is refused by the handle, yet the failure is found at the file system that opened
  // it.
  EXPECT_NE(file->writeAt(0, "x", 1), 0);
  EXPECT_EQ(fs_->lastError().operation, "write");
  EXPECT_EQ(dir_.read("PaF/Data/name2.dat"), "names");
}

TEST_F(HostFileSystemTest, ReadAtStopsAtTheEnd) {
  auto file = fs_->open("C:\\PAF\\DATA\\NAME2.DAT", OpenMode::Read);
  ASSERT_NE(file, nullptr);
  char buffer[10] = {};
  size_t got = 0;
  // The file is 5 bytes long, so a read of 10 from offset 3 gives the 2 bytes "es" and still
  // returns 0.
  ASSERT_EQ(file->readAt(3, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "es");
  // Starting beyond the end is not an error either: the call returns 0 and got, which held 2, must
  // become 0. Callers have to test the count to notice the end.
  ASSERT_EQ(file->readAt(50, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);
}

TEST_F(HostFileSystemTest, DirectoryCannotBeOpenedAsAFile) {
  EXPECT_EQ(fs_->open("C:\\PAF\\DATA\\SUB.DIR", OpenMode::Read), nullptr);
  // A plain POSIX open for reading succeeds on a directory, so this error takes a check beyond the
  // system call.
  EXPECT_EQ(fs_->lastError().code, EISDIR);
  EXPECT_EQ(fs_->open("C:\\PAF\\DATA", OpenMode::Update), nullptr);
}

TEST_F(HostFileSystemTest, AbsentDriveFailsEveryChange) {
  // Update would create a missing file on drive C:, but a name on an absent drive has no host path
  // to create it at.
  EXPECT_EQ(fs_->open("A:\\NAME2.DAT", OpenMode::Update), nullptr);
  EXPECT_EQ(fs_->lastError().operation, "open");
  EXPECT_EQ(fs_->lastError().name, "A:\\NAME2.DAT");
  EXPECT_NE(fs_->deleteFile("A:\\NAME2.DAT"), 0);
  EXPECT_NE(fs_->renameFile("A:\\NAME2.DAT", "A:\\NAME2.OLD"), 0);
  EXPECT_NE(fs_->syncDirectory("A:\\"), 0);
  EXPECT_EQ(fs_->lastError().operation, "syncdir");
}

TEST_F(HostFileSystemTest, RenameNeverReplacesAnExistingFile) {
  dir_.write("PaF/Data/INDIV2.OLD", "older");
  // POSIX rename silently replaces an existing target, so the refusal has to come from the file
  // system class. Both files are read afterwards to show that neither changed.
  ASSERT_NE(fs_->renameFile("C:\\PAF\\DATA\\INDIV2.DAT", "C:\\PAF\\DATA\\INDIV2.OLD"), 0);
  EXPECT_EQ(fs_->lastError().code, EEXIST);
  EXPECT_EQ(fs_->lastError().describe(), "Could not rename C:\\PAF\\DATA\\INDIV2.DAT to C:\\PAF\\DATA\\INDIV2.OLD: " +
                                             std::string(std::strerror(EEXIST)));
  EXPECT_EQ(dir_.read("PaF/Data/INDIV2.DAT"), "individuals");
  EXPECT_EQ(dir_.read("PaF/Data/INDIV2.OLD"), "older");

  // A target that differs only in case is the same DOS name.
  ASSERT_NE(fs_->renameFile("C:\\PAF\\DATA\\INDIV2.DAT", "C:\\PAF\\DATA\\name2.DAT"), 0);
  EXPECT_EQ(dir_.read("PaF/Data/name2.dat"), "names");
}

TEST_F(HostFileSystemTest, RenameAndDeleteChangeTheDirectory) {
  ASSERT_EQ(fs_->renameFile("C:\\PAF\\DATA\\INDIV2.DAT", "C:\\PAF\\DATA\\INDIV2.OLD"), 0);
  // The directory is synced after the rename, through its DOS name with a trailing backslash; the
  // last check shows that a missing directory makes this fail.
  ASSERT_EQ(fs_->syncDirectory("C:\\PAF\\DATA\\"), 0) << fs_->lastError().describe();
  EXPECT_FALSE(dir_.exists("PaF/Data/INDIV2.DAT"));
  EXPECT_EQ(dir_.read("PaF/Data/INDIV2.OLD"), "individuals");

  ASSERT_EQ(fs_->deleteFile("C:\\PAF\\DATA\\INDIV2.OLD"), 0);
  EXPECT_FALSE(dir_.exists("PaF/Data/INDIV2.OLD"));
  // Deleting a second time must fail with ENOENT, so a caller can tell a removed file from one
  // that was never there.
  ASSERT_NE(fs_->deleteFile("C:\\PAF\\DATA\\INDIV2.OLD"), 0);
  EXPECT_EQ(fs_->lastError().describe(),
            "Could not delete C:\\PAF\\DATA\\INDIV2.OLD: " + std::string(std::strerror(ENOENT)));
  EXPECT_NE(fs_->syncDirectory("C:\\PAF\\NOWHERE\\"), 0);
}

TEST_F(HostFileSystemTest, HandleFailuresNameTheFileAndLastAfterClose) {
  auto file = fs_->open("C:\\PAF\\DATA\\INDIV2.DAT", OpenMode::Update);
  ASSERT_NE(file, nullptr);
  // After close() the object is still there and knows its name. Later calls fail with EBADF, and a
  // second close() is an error too, not a silent success.
  ASSERT_EQ(file->close(), 0);
  char byte = 0;
  size_t got = 0;
  EXPECT_NE(file->readAt(0, &byte, 1, &got), 0);
  EXPECT_EQ(fs_->lastError().describe(), "Could not read C:\\PAF\\DATA\\INDIV2.DAT: " + std::string(std::strerror(EBADF)));
  EXPECT_NE(file->sync(), 0);
  EXPECT_NE(file->close(), 0);
  EXPECT_EQ(fs_->lastError().operation, "close");
}

TEST_F(HostFileSystemTest, FullDiskIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto rootFs = makeHostFileSystem("/");
  // Append: the modes for the program's own files take plain files only.
  auto file = rootFs->open("/DEV/FULL", OpenMode::Append);
  ASSERT_NE(file, nullptr) << rootFs->lastError().describe();
  char block[4096] = {};
  // On Linux each write to /dev/full fails with ENOSPC, so one block is enough to meet a full disk
  // without filling one.
  ASSERT_NE(file->writeAt(0, block, sizeof block), 0);
  EXPECT_EQ(rootFs->lastError().code, ENOSPC);
  EXPECT_EQ(rootFs->lastError().describe(), "Could not write /DEV/FULL: No space left on device");
}

TEST(FileErrorDescribe, NamesOperationFileAndReason) {
  // The fields are operation, name, reason, code and, for a rename, the second name, which stays
  // empty otherwise.
  EXPECT_EQ((FileError{"write", "C:\\PAF\\DATA\\INDIV2.NEW", "No space left on device", ENOSPC, ""}).describe(),
            "Could not write C:\\PAF\\DATA\\INDIV2.NEW: No space left on device");
  EXPECT_EQ((FileError{"rename", "C:\\X\\A.DAT", "File exists", EEXIST, "C:\\X\\A.OLD"}).describe(),
            "Could not rename C:\\X\\A.DAT to C:\\X\\A.OLD: File exists");
  // "append" is worded as "write" in the message, so the operation field and the text can differ.
  EXPECT_EQ((FileError{"append", "C:\\X\\KINLEX.DCT", "Input/output error", EIO, ""}).describe(),
            "Could not write C:\\X\\KINLEX.DCT: Input/output error");
}

}  // namespace
}  // namespace kinlex

namespace kinlex {
namespace {

// The modes for the program's own files never reach a file through a link
// and take only plain files; reading the user's files still follows links.
TEST(OwnFiles, LinksAndOtherFilesAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* label;
    OpenMode mode;
    bool symbolicLink;  // else a second hard link of the target
    bool refused;
  };
  // Update and Truncate refuse a second hard link because writing would change the bytes seen
  // under the other name; ReadOwn accepts one since reading leaves them alone. Symbolic links are
  // refused by all three, and plain Read follows them.
  const Case cases[] = {
      {"truncate through a symbolic link", OpenMode::Truncate, true, true},
      {"update through a symbolic link", OpenMode::Update, true, true},
      {"own read through a symbolic link", OpenMode::ReadOwn, true, true},
      {"truncate a second hard link", OpenMode::Truncate, false, true},
      {"update a second hard link", OpenMode::Update, false, true},
      {"own read of a second hard link", OpenMode::ReadOwn, false, false},
      {"read through a symbolic link", OpenMode::Read, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Made anew for every case, so NAME2.NEW is free to be created as a link and the target has
    // its full content.
    testing::TempDir dir;
    dir.write("outside/target", "someone else's file");
    if (c.symbolicLink)
      std::filesystem::create_symlink(dir.file("outside/target"), dir.file("NAME2.NEW"));
    else
      std::filesystem::create_hard_link(dir.file("outside/target"), dir.file("NAME2.NEW"));
    auto fs = makeHostFileSystem("/");
    auto file = fs->open(dir.file("NAME2.NEW"), c.mode);
    EXPECT_EQ(file == nullptr, c.refused);
    if (c.refused) {
      EXPECT_EQ(fs->lastError().describe(), "Could not open " + dir.file("NAME2.NEW") + ": " + kNotOwnFileReason);
    }
    // Checked for refused cases as well: an open that emptied the file first and noticed the link
    // afterwards would return nullptr and still fail here.
    EXPECT_EQ(dir.read("outside/target"), "someone else's file");
  }
}

TEST(OwnFiles, PipesAndDevicesAreRefusedWithoutWaiting) {
  testing::TempDir dir;
  // Nobody holds the other end of this pipe. A blocking open for reading would wait for a writer,
  // so a mistake here shows up as a test that hangs.
  ASSERT_EQ(::mkfifo(dir.file("CHANGES.LST").c_str(), 0600), 0);
  auto fs = makeHostFileSystem("/");
  for (OpenMode mode : {OpenMode::Update, OpenMode::Truncate, OpenMode::ReadOwn}) {
    EXPECT_EQ(fs->open(dir.file("CHANGES.LST"), mode), nullptr);
    EXPECT_EQ(fs->lastError().reason, kNotOwnFileReason);
  }
  if (std::filesystem::exists("/dev/null")) {
    EXPECT_EQ(fs->open("/dev/null", OpenMode::Update), nullptr);
  }
}

TEST(OwnFiles, TruncateEmptiesAPlainFileAndCreatesAMissingOne) {
  testing::TempDir dir;
  dir.write("NAME2.NEW", "left over");
  auto fs = makeHostFileSystem("/");
  auto file = fs->open(dir.file("NAME2.NEW"), OpenMode::Truncate);
  ASSERT_NE(file, nullptr);
  // Starts at 1 so that the 0 expected below must have been stored by size().
  uint64_t bytes = 1;
  EXPECT_EQ(file->size(&bytes), 0);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(file->writeAt(0, "ab", 2), 0);  // blocking again: plain writes
  EXPECT_NE(fs->open(dir.file("KINLEX.JNT"), OpenMode::Truncate), nullptr);
  EXPECT_TRUE(dir.exists("KINLEX.JNT"));
}

TEST(FileInfoAndPermissions, TheNewFileTakesTheModeOfTheOneItReplaces) {
  testing::TempDir dir;
  dir.write("NAME2.DAT", "original");
  dir.write("NAME2.NEW", "new");
  // Both modes are set outright because the umask decides what newly written files get, and they
  // must differ for the copy to show.
  ASSERT_EQ(::chmod(dir.file("NAME2.DAT").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.file("NAME2.NEW").c_str(), 0644), 0);
  auto fs = makeHostFileSystem("/");
  ASSERT_EQ(fs->copyPermissions(dir.file("NAME2.DAT"), dir.file("NAME2.NEW")), 0) << fs->lastError().describe();
  FileInfo info;
  ASSERT_EQ(fs->fileInfo(dir.file("NAME2.NEW"), &info), 0);
  // The mode holds the permission bits without the file type, otherwise it could not equal 0600.
  EXPECT_EQ(info.mode, 0600u);
  EXPECT_EQ(info.owner, static_cast<uint32_t>(::geteuid()));
  // 3 is the length of "new": the permissions were copied, the content was not.
  EXPECT_EQ(info.size, 3u);
  FileInfo original;
  ASSERT_EQ(fs->fileInfo(dir.file("NAME2.DAT"), &original), 0);
  // The two names must remain separate files on one device, so the inode differs while the device
  // agrees.
  EXPECT_NE(original.inode, info.inode);
  EXPECT_EQ(original.device, info.device);
}

TEST(FileInfoAndPermissions, FailuresAreReportedAndLinksNotFollowed) {
  testing::TempDir dir;
  dir.write("NAME2.DAT", "original");
  dir.write("outside", "x");
  ASSERT_EQ(::chmod(dir.file("outside").c_str(), 0640), 0);
  std::filesystem::create_symlink(dir.file("outside"), dir.file("NAME2.NEW"));
  auto fs = makeHostFileSystem("/");
  // The receiving name is a link. Following it would give "outside" the mode of NAME2.DAT, so the
  // call must fail and the stat below must still find 0640.
  EXPECT_NE(fs->copyPermissions(dir.file("NAME2.DAT"), dir.file("NAME2.NEW")), 0);
  EXPECT_EQ(fs->lastError().operation, "permissions");
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("outside").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Here the giving file is missing. The failure is worded as "examine" and names that file, not
  // the one that was to be changed.
  EXPECT_NE(fs->copyPermissions(dir.file("ABSENT.DAT"), dir.file("outside")), 0);
  EXPECT_EQ(fs->lastError().describe(),
            "Could not examine " + dir.file("ABSENT.DAT") + ": " + std::strerror(ENOENT));
  FileInfo unused;
  EXPECT_NE(fs->fileInfo(dir.file("ABSENT.DAT"), &unused), 0);
}

}  // namespace
}  // namespace kinlex
