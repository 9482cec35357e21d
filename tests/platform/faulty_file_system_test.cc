/*
 * Checks a file system wrapper that makes chosen calls fail, logs and counts the calls, and runs a
 * hook in place of a change once a set number of changes is done. Faults are added first; then
 * calls go through faulty_, either directly or by way of RecordFile, ByteStream and
 * appendTextLine, and pass on to the host file system unless a fault matches. The tests then
 * compare return values, lastError and the counts with the files really on the disk, which they
 * read through the temporary directory and not through the wrapper.
 */
#include "platform/faulty_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/files.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

// Thrown by the crash hook in place of ending the process, so that a test can catch it and look at
// the disk the crash left behind.
struct Crash : std::runtime_error {
  Crash() : std::runtime_error("simulated crash") {}
};

class FaultyFileSystemTest : public ::testing::Test {
 protected:
  FaultyFileSystemTest() : host_(makeHostFileSystem(dir_.path())), faulty_(*host_) {
    std::filesystem::create_directory(dir_.file("DB"));
  }

  static std::string dos(const std::string& fileName) { return "C:\\DB\\" + fileName; }
  void put(const std::string& fileName, const std::string& bytes) const { dir_.write("DB/" + fileName, bytes); }
  std::string content(const std::string& fileName) const { return dir_.read("DB/" + fileName); }

  // Writes the letters one record of 1 byte each, going on past failures;
  // returns the indexes (from 1) of the writes that failed.
  std::vector<int> writeLetters(RecordFile& file, const std::string& letters) {
    std::vector<int> failed;
    for (size_t i = 0; i < letters.size(); ++i) {
      const auto byte = static_cast<uint8_t>(letters[i]);
      if (file.writeRecord(static_cast<int64_t>(i) + 1, &byte) != 0) failed.push_back(static_cast<int>(i) + 1);
    }
    return failed;
  }

  // The order matters: host_ is built on the path of dir_ and faulty_ on host_, and they are
  // destroyed the other way round.
  TempDir dir_;
  std::unique_ptr<FileSystem> host_;
  FaultyFileSystem faulty_;
};

TEST_F(FaultyFileSystemTest, FailsOnlyTheChosenOccurrenceOfTheChosenFile) {
  // The name is matched without regard to case, and only writes to this file count towards the
  // third: the five to MARR2.NEW, made first, do not use the fault up.
  faulty_.addFault(Fault{"write", "indiv2.new", 3, ENOSPC});
  RecordFile individuals, marriages;
  ASSERT_EQ(individuals.open(faulty_, dos("INDIV2.NEW"), 1, OpenMode::Truncate), 0);
  ASSERT_EQ(marriages.open(faulty_, dos("MARR2.NEW"), 1, OpenMode::Truncate), 0);
  EXPECT_EQ(writeLetters(marriages, "abcde"), std::vector<int>{});
  EXPECT_EQ(writeLetters(individuals, "abcde"), std::vector<int>{3});
  const FileError& error = faulty_.lastError();
  EXPECT_EQ(error.operation, "write");
  EXPECT_EQ(error.name, dos("INDIV2.NEW"));
  EXPECT_EQ(error.code, ENOSPC);
  EXPECT_EQ(error.describe(), "Could not write C:\\DB\\INDIV2.NEW: " + std::string(std::strerror(ENOSPC)));
  ASSERT_EQ(individuals.close(), 0);
  ASSERT_EQ(marriages.close(), 0);
  // The failed write did nothing: record 3 is the hole the file system fills with zero.
  EXPECT_EQ(content("INDIV2.NEW"), std::string("ab\0de", 5));
  EXPECT_EQ(content("MARR2.NEW"), "abcde");
}

TEST_F(FaultyFileSystemTest, OccurrenceZeroFailsEveryMatchingCall) {
  faulty_.addFault(Fault{"read", "NAME2", 0, EIO});
  put("NAME2.DAT", "abc");
  put("MARR2.DAT", "abc");
  RecordFile names, marriages;
  ASSERT_EQ(names.open(faulty_, dos("NAME2.DAT"), 1, OpenMode::Read), 0);
  ASSERT_EQ(marriages.open(faulty_, dos("MARR2.DAT"), 1, OpenMode::Read), 0);
  uint8_t byte = 0;
  // Backwards: each record is a read of its own, none read ahead.
  for (int k = 3; k >= 1; --k) {
    EXPECT_NE(names.readRecord(k, &byte), 0) << k;
    EXPECT_EQ(marriages.readRecord(k, &byte), 0) << k;
  }
  // Calls that failed are counted too: three refused reads of NAME2.DAT and three of MARR2.DAT
  // that worked make 6.
  EXPECT_EQ(faulty_.count("read", "NAME2.DAT"), 3);
  EXPECT_EQ(faulty_.count("read"), 6);
}

TEST_F(FaultyFileSystemTest, RefusedCallsLeaveTheDiskAsItWas) {
  put("NAME2.DAT", "names");
  put("NAME2.OLD", "older");
  put("CHANGES.LST", "changes");
  const auto before = dir_.snapshot();
  faulty_.addFault(Fault{"delete", "", 0, EACCES});
  faulty_.addFault(Fault{"rename", "", 0, EXDEV});
  faulty_.addFault(Fault{"open", "CHANGES.LST", 0, EACCES});
  EXPECT_NE(faulty_.deleteFile(dos("NAME2.OLD")), 0);
  EXPECT_NE(faulty_.renameFile(dos("NAME2.DAT"), dos("NAME2.BAK")), 0);
  // Truncate empties the file as it opens it, so the refusal has to come before the host is asked;
  // otherwise the snapshots would differ.
  EXPECT_EQ(faulty_.open(dos("CHANGES.LST"), OpenMode::Truncate), nullptr);
  EXPECT_EQ(dir_.snapshot(), before);
}

TEST_F(FaultyFileSystemTest, RenameFaultMatchesEitherNameAndNamesBoth) {
  put("NAME2.DAT", "names");
  put("INDIV2.DAT", "individuals");
  faulty_.addFault(Fault{"rename", "NAME2.OLD", 1, EIO});
  // Neither name here is NAME2.OLD, so this rename does not use up occurrence 1 and the next one
  // gets the fault.
  EXPECT_EQ(faulty_.renameFile(dos("INDIV2.DAT"), dos("INDIV2.OLD")), 0);
  EXPECT_NE(faulty_.renameFile(dos("NAME2.DAT"), dos("NAME2.OLD")), 0);
  EXPECT_EQ(faulty_.lastError().describe(),
            "Could not rename C:\\DB\\NAME2.DAT to C:\\DB\\NAME2.OLD: " + std::string(std::strerror(EIO)));
  EXPECT_TRUE(dir_.exists("DB/NAME2.DAT"));
  EXPECT_EQ(faulty_.count("rename"), 2);
  EXPECT_EQ(faulty_.count("rename", "NAME2.DAT"), 1);
}

TEST_F(FaultyFileSystemTest, LastErrorIsTheLatestFailureWhereverItCameFrom) {
  faulty_.addFault(Fault{"delete", "A.DAT", 1, EACCES});
  // There is no A.DAT either. EACCES instead of ENOENT shows that the fault answers before the
  // host sees the call.
  EXPECT_NE(faulty_.deleteFile(dos("A.DAT")), 0);
  EXPECT_EQ(faulty_.lastError().code, EACCES);
  EXPECT_FALSE(faulty_.fileExists(dos("B.DAT")));  // a query that answers no is no failure
  EXPECT_EQ(faulty_.lastError().code, EACCES);
  EXPECT_NE(faulty_.deleteFile(dos("B.DAT")), 0);  // refused by the host: there is no B.DAT
  EXPECT_EQ(faulty_.lastError().code, ENOENT);
  EXPECT_EQ(faulty_.lastError().name, dos("B.DAT"));
}

TEST_F(FaultyFileSystemTest, LogsEveryCallInOrder) {
  put("NAME2.DAT", "0123456789");
  ByteStream stream;
  ASSERT_EQ(stream.open(faulty_, dos("NAME2.DAT")), 0);
  uint8_t bytes[4];
  ASSERT_EQ(stream.read(4, bytes), 0);
  ASSERT_EQ(stream.close(), 0);
  ASSERT_EQ(faulty_.syncDirectory("C:\\DB\\"), 0);
  EXPECT_EQ(faulty_.log(), (std::vector<std::string>{"open C:\\DB\\NAME2.DAT", "read C:\\DB\\NAME2.DAT",
                                                     "close C:\\DB\\NAME2.DAT", "syncdir C:\\DB\\"}));
}

TEST_F(FaultyFileSystemTest, CrashHookFiresAtTheChosenChange) {
  put("CHANGES.LST", "");
  faulty_.crashAfter(3, [] { throw Crash(); });
  RecordFile file;
  // Opening an existing file without emptying it changes nothing.
  ASSERT_EQ(file.open(faulty_, dos("CHANGES.LST"), 1, OpenMode::Update), 0);
  // The letters a, b and c are written as changes 1 to 3; the hook then throws at the fourth
  // write, before d reaches the disk.
  EXPECT_THROW(writeLetters(file, "abcdef"), Crash);
  EXPECT_EQ(faulty_.changesSoFar(), 3);
  ASSERT_EQ(file.close(), 0);  // closing is no change
  EXPECT_EQ(content("CHANGES.LST"), "abc");
}

TEST_F(FaultyFileSystemTest, ChangesCountCreatingOpensSyncsRenamesAndDeletes) {
  put("NAME2.DAT", "names");
  faulty_.crashAfter(4, [] { throw Crash(); });
  auto file = faulty_.open(dos("NAME2.NEW"), OpenMode::Update);  // 1: creates the file
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->sync(), 0);                                          // 2
  ASSERT_EQ(file->close(), 0);
  EXPECT_NE(faulty_.deleteFile(dos("NAME2.OLD")), 0);                 // refused by the host: not counted
  ASSERT_EQ(faulty_.renameFile(dos("NAME2.DAT"), dos("NAME2.OLD")), 0);  // 3
  ASSERT_EQ(faulty_.syncDirectory("C:\\DB\\"), 0);                     // 4
  EXPECT_TRUE(faulty_.fileExists(dos("NAME2.NEW")));                   // queries are no change
  // The fifth change sets off the hook before it is carried out, so NAME2.NEW keeps its name and
  // NAME2.DAT stays missing, as change 3 left it.
  EXPECT_THROW(faulty_.renameFile(dos("NAME2.NEW"), dos("NAME2.DAT")), Crash);
  EXPECT_TRUE(dir_.exists("DB/NAME2.NEW"));
  EXPECT_FALSE(dir_.exists("DB/NAME2.DAT"));
}

TEST_F(FaultyFileSystemTest, ClearedFaultsAndZeroCrashCountStopInterfering) {
  faulty_.addFault(Fault{"open", "", 0, EIO});
  faulty_.clearFaults();
  faulty_.crashAfter(1, [] { throw Crash(); });
  // A count of 0 takes the hook away. Had the count of 1 stayed, the appends below would have
  // thrown Crash.
  faulty_.crashAfter(0, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(appendTextLine(faulty_, dos("KINLEX.DCT"), "Smith"), 0);
  EXPECT_EQ(content("KINLEX.DCT"), "Smith\r\nSmith\r\nSmith\r\n");
}

}  // namespace
}  // namespace kinlex
