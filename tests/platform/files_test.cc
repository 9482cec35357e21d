/*
 * Checks the classes that read and write files through a FileSystem: ByteStream for bytes in
 * sequence, RecordFile for records of a fixed length numbered from 1, and TextReader for lines,
 * together with appendTextLine and fileSize. A test puts bytes into a temporary directory, works
 * on them by their DOS name and compares the result with what is on the disk. Failures show in the
 * return value, while the file system's lastError keeps the operation, the file name and the
 * reason. Where reads must be counted or a step must fail, a FaultyFileSystem is put in front of
 * the host's.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : fs_(makeHostFileSystem(dir_.path())) { std::filesystem::create_directory(dir_.file("DB")); }

  // The DOS name of a file in the temporary database directory.
  static std::string dos(const std::string& fileName) { return "C:\\DB\\" + fileName; }
  void put(const std::string& fileName, const std::string& bytes) const { dir_.write("DB/" + fileName, bytes); }
  std::string content(const std::string& fileName) const { return dir_.read("DB/" + fileName); }

  TempDir dir_;
  std::unique_ptr<FileSystem> fs_;
};

// ---- ByteStream ----

TEST_F(FilesTest, ByteStreamReadsOnFromWhereItStopped) {
  put("NAME2.DAT", "header-bytes|record");
  ByteStream stream;
  ASSERT_EQ(stream.open(*fs_, dos("NAME2.DAT")), 0);
  uint8_t first[13], second[6];
  ASSERT_EQ(stream.read(sizeof first, first), 0);
  ASSERT_EQ(stream.read(sizeof second, second), 0);
  EXPECT_EQ(std::string(first, first + 13), "header-bytes|");
  EXPECT_EQ(std::string(second, second + 6), "record");
  EXPECT_EQ(stream.close(), 0);
  EXPECT_FALSE(stream.isOpen());
}

// Bytes already read ahead are taken where they lie, in the same order as
// read gives them; the bytes not yet read ahead are left to read, and a
// read after the buffered ones goes on from where they stopped.
TEST_F(FilesTest, ByteStreamTakesOnlyBytesAlreadyReadAhead) {
  std::string bytes;
  // The letters repeat every 23 bytes and the pieces taken below are 21 long, so a piece from the
  // wrong place, such as one taken twice, does not match.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>('a' + i % 23);
  put("NAME2.DAT", bytes);
  FaultyFileSystem faulty(*fs_);
  ByteStream stream;
  ASSERT_EQ(stream.open(faulty, dos("NAME2.DAT")), 0);
  EXPECT_EQ(stream.takeBuffered(1), nullptr);  // nothing read ahead yet
  EXPECT_EQ(faulty.count("read", "NAME2.DAT"), 0);
  uint8_t first[5];
  ASSERT_EQ(stream.read(sizeof first, first), 0);
  EXPECT_EQ(std::string(first, first + 5), bytes.substr(0, 5));
  const int readsAhead = faulty.count("read", "NAME2.DAT");
  EXPECT_EQ(readsAhead, 1);
  std::string taken;
  size_t at = 5;
  // takeBuffered gives a null pointer, and moves nothing on, when fewer than 21 bytes are left in
  // the buffer; at then stands at 5 plus 21 for each piece taken.
  while (const uint8_t* piece = stream.takeBuffered(21)) {
    taken.append(reinterpret_cast<const char*>(piece), 21);
    at += 21;
  }
  EXPECT_EQ(taken, bytes.substr(5, at - 5));
  // The read-ahead must be large, but smaller than the 70000 bytes of the file, or there would be
  // nothing left for the read below to fetch.
  EXPECT_GT(at, 60000u);
  EXPECT_LT(at, bytes.size());
  EXPECT_EQ(faulty.count("read", "NAME2.DAT"), readsAhead);  // all of it from memory
  // The bytes behind the read-ahead come from read, the first ones of them
  // still in the buffer.
  std::vector<uint8_t> rest(bytes.size() - at);
  ASSERT_EQ(stream.read(rest.size(), rest.data()), 0);
  EXPECT_EQ(std::string(rest.begin(), rest.end()), bytes.substr(at));
  EXPECT_GT(faulty.count("read", "NAME2.DAT"), readsAhead);
  EXPECT_EQ(stream.takeBuffered(1), nullptr);
  EXPECT_EQ(stream.close(), 0);
}

TEST_F(FilesTest, ByteStreamShortReadFailsNamingTheFile) {
  put("NAME2.DAT", "0123456789");
  ByteStream stream;
  ASSERT_EQ(stream.open(*fs_, dos("NAME2.DAT")), 0);
  uint8_t buffer[21];
  // A read gives all the bytes asked for or fails: only 10 of these 21 exist.
  EXPECT_NE(stream.read(sizeof buffer, buffer), 0);
  EXPECT_EQ(fs_->lastError().describe(), "Could not read C:\\DB\\NAME2.DAT: unexpected end of file");
}

TEST_F(FilesTest, ByteStreamOfAMissingFileFailsAndCreatesNothing) {
  ByteStream stream;
  EXPECT_NE(stream.open(*fs_, dos("NAME2.DAT")), 0);
  EXPECT_FALSE(stream.isOpen());
  EXPECT_EQ(fs_->lastError().operation, "open");
  EXPECT_EQ(fs_->lastError().name, dos("NAME2.DAT"));
  EXPECT_FALSE(dir_.exists("DB/NAME2.DAT"));
  uint8_t byte;
  EXPECT_NE(stream.read(1, &byte), 0);
}

// ---- RecordFile ----

TEST_F(FilesTest, UpdateKeepsTheRecordsItDoesNotWrite) {
  put("CHANGES.LST", "AAAABBBBCCCC");
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("CHANGES.LST"), 4, OpenMode::Update), 0);
  const uint8_t record[4] = {'x', 'y', 'z', 'w'};
  ASSERT_EQ(file.writeRecord(1, record), 0);
  ASSERT_EQ(file.close(), 0);
  EXPECT_EQ(content("CHANGES.LST"), "xyzwBBBBCCCC");
}

TEST_F(FilesTest, WritingBehindTheEndLengthensTheFile) {
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("NAME2.NEW"), 21, OpenMode::Update), 0);
  std::vector<uint8_t> record(21, 'r');
  // Record 8 starts at byte 7 * 21 = 147 and ends the file at 168 bytes, which count as 8 records
  // although the first 7 were not written.
  ASSERT_EQ(file.writeRecord(8, record.data()), 0);
  int64_t count = 0;
  ASSERT_EQ(file.recordCount(&count), 0);
  EXPECT_EQ(count, 8);
  ASSERT_EQ(file.close(), 0);
  const std::string bytes = content("NAME2.NEW");
  ASSERT_EQ(bytes.size(), 8u * 21u);
  EXPECT_EQ(bytes.substr(7 * 21), std::string(21, 'r'));
}

TEST_F(FilesTest, RecordKStartsAtKMinusOneTimesTheLength) {
  put("MARR2.DAT", "111222333");
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("MARR2.DAT"), 3, OpenMode::Read), 0);
  uint8_t record[3];
  ASSERT_EQ(file.readRecord(2, record), 0);
  EXPECT_EQ(std::string(record, record + 3), "222");
  ASSERT_EQ(file.readRecord(3, record), 0);
  EXPECT_EQ(std::string(record, record + 3), "333");
}

TEST_F(FilesTest, TruncateEmptiesAnExistingFile) {
  put("INDIV2.NEW", "left over from an earlier run");
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("INDIV2.NEW"), 4, OpenMode::Truncate), 0);
  // Not 0, so that the 0 expected below must have come from recordCount.
  int64_t count = -1;
  ASSERT_EQ(file.recordCount(&count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(file.close(), 0);
  EXPECT_EQ(content("INDIV2.NEW"), "");
}

TEST_F(FilesTest, ReadingBehindTheEndFailsNamingTheFile) {
  put("INDIV2.DAT", "12345678ab");  // two whole records of 4 and two stray bytes
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("INDIV2.DAT"), 4, OpenMode::Read), 0);
  int64_t count = 0;
  ASSERT_EQ(file.recordCount(&count), 0);
  EXPECT_EQ(count, 2);
  uint8_t record[4];
  // Record 3 starts at byte 8, where only the two stray bytes are left, and record 4 at byte 12,
  // behind the end; 0 and -1 lie below the first number.
  for (int64_t k : {3, 4, 0, -1}) {
    EXPECT_NE(file.readRecord(k, record), 0) << k;
    EXPECT_EQ(fs_->lastError().operation, "read") << k;
    EXPECT_EQ(fs_->lastError().name, dos("INDIV2.DAT")) << k;
    EXPECT_NE(fs_->lastError().describe().find("Could not read C:\\DB\\INDIV2.DAT: "), std::string::npos);
  }
}

TEST_F(FilesTest, RecordNumberBelowOneWritesNothing) {
  put("CHANGES.LST", "AAAA");
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("CHANGES.LST"), 4, OpenMode::Update), 0);
  const uint8_t record[4] = {'x', 'x', 'x', 'x'};
  EXPECT_NE(file.writeRecord(0, record), 0);
  EXPECT_EQ(fs_->lastError().operation, "write");
  ASSERT_EQ(file.close(), 0);
  EXPECT_EQ(content("CHANGES.LST"), "AAAA");
}

TEST_F(FilesTest, ReadOnlyRecordFileRefusesWrites) {
  put("MARR2.DAT", "abcd");
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("MARR2.DAT"), 4, OpenMode::Read), 0);
  const uint8_t record[4] = {'x', 'x', 'x', 'x'};
  EXPECT_NE(file.writeRecord(1, record), 0);
  // rfind from position 0 finds the text only at the very start; the reason that follows it is
  // left open.
  EXPECT_EQ(fs_->lastError().describe().rfind("Could not write C:\\DB\\MARR2.DAT: ", 0), 0u);
  EXPECT_EQ(content("MARR2.DAT"), "abcd");
}

TEST_F(FilesTest, RecordFileRejectsAppendModeAndBadLengths) {
  RecordFile file;
  EXPECT_NE(file.open(*fs_, dos("X.DAT"), 4, OpenMode::Append), 0);
  // Update creates a missing file, so a length of 0 has to be refused before the file is opened,
  // or X.DAT would be left behind.
  EXPECT_NE(file.open(*fs_, dos("X.DAT"), 0, OpenMode::Update), 0);
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(dir_.exists("DB/X.DAT"));
}

TEST_F(FilesTest, ClosingTwiceFails) {
  RecordFile file;
  ASSERT_EQ(file.open(*fs_, dos("CHANGES.LST"), 4, OpenMode::Update), 0);
  EXPECT_EQ(file.close(), 0);
  EXPECT_FALSE(file.isOpen());
  EXPECT_NE(file.close(), 0);
  uint8_t record[4] = {};
  EXPECT_NE(file.writeRecord(1, record), 0);
}

// ---- TextReader ----

struct TextCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::string bytes;
  std::vector<std::string> lines;
};

class TextLines : public FilesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextLines, SplitsAtEveryLineEnd) {
  put("KINLEX.DCT", GetParam().bytes);
  TextReader reader;
  ASSERT_EQ(reader.open(*fs_, dos("KINLEX.DCT")), 0);
  std::vector<std::string> lines;
  std::string line;
  // readLine gives 1 for a line, 0 at the end and -1 for a failure. The loop stops at both of the
  // latter, so the check of result below tells them apart.
  int result;
  while ((result = reader.readLine(line)) == 1) lines.push_back(line);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lines, GetParam().lines);
  EXPECT_EQ(reader.readLine(line), 0);  // stays at the end
  EXPECT_EQ(reader.close(), 0);
}

// The CR is byte 4096 and the LF the first byte of the next read, where it must not count as
// another, empty line.
const std::string kLongLine(4095, 'x');  // its CR ends the first read chunk

// A lone CR ends a line as CRLF and LF do, and an unfinished last line still counts.
// ByteValuesKept gives its lengths, 7 with the line end and 5 without, because a plain literal
// would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, TextLines,
    ::testing::Values(TextCase{"CrLf", "Smith\r\nMcDonald\r\n", {"Smith", "McDonald"}},
                      TextCase{"LfOnly", "Smith\nMcDonald\n", {"Smith", "McDonald"}},
                      TextCase{"LastLineWithoutEnd", "Smith\r\nMcDonald", {"Smith", "McDonald"}},
                      TextCase{"EmptyLines", "\r\n\r\nSmith\r\n\n", {"", "", "Smith", ""}},
                      TextCase{"EmptyFile", "", {}},
                      TextCase{"CrAlone", "Smith\rJones\r", {"Smith", "Jones"}},
                      TextCase{"ByteValuesKept", std::string("A\0\x81\xE1z\r\n", 7), {std::string("A\0\x81\xE1z", 5)}},
                      TextCase{"CrLfAcrossReads", kLongLine + "\r\nnext", {kLongLine, "next"}},
                      TextCase{"LongLine", std::string(10000, 'q') + "\n", {std::string(10000, 'q')}}),
    [](const ::testing::TestParamInfo<TextCase>& test) { return std::string(test.param.label); });

TEST_F(FilesTest, TextReadFailureIsReportedNotTakenForTheEnd) {
  // The line is longer than one chunk, so its end is still unread when the second read fails; the
  // part already read must not be returned as a line.
  put("KINLEX.DCT", std::string(5000, 'a') + "\r\nSmith\r\n");
  FaultyFileSystem faulty(*fs_);
  faulty.addFault(Fault{"read", "KINLEX.DCT", 2, EIO});  // the second chunk
  TextReader reader;
  ASSERT_EQ(reader.open(faulty, dos("KINLEX.DCT")), 0);
  std::string line;
  EXPECT_EQ(reader.readLine(line), -1);
  EXPECT_EQ(faulty.lastError().describe(), "Could not read C:\\DB\\KINLEX.DCT: " + std::string(std::strerror(EIO)));
}

// ---- appendTextLine and fileSize ----

TEST_F(FilesTest, AppendTextLineAddsTextAndCrLf) {
  ASSERT_EQ(appendTextLine(*fs_, dos("KINLEX.DCT"), "McDonald"), 0);
  ASSERT_EQ(appendTextLine(*fs_, dos("KINLEX.DCT"), "van Dyke"), 0);
  EXPECT_EQ(content("KINLEX.DCT"), "McDonald\r\nvan Dyke\r\n");
  // Each line is 8 characters plus CR and LF: 2 * (8 + 2) = 20.
  EXPECT_EQ(fileSize(*fs_, dos("KINLEX.DCT")), 20);
}

TEST_F(FilesTest, FileSizeOfAMissingFileFails) {
  // The answer is -1 and not 0, which is the size of an empty file.
  EXPECT_EQ(fileSize(*fs_, dos("MARR2.DAT")), -1);
  EXPECT_EQ(fs_->lastError().name, dos("MARR2.DAT"));
}

// Each step of appendTextLine that fails is the one reported.
class AppendFailure : public FilesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AppendFailure, IsReportedWithItsOperation) {
  FaultyFileSystem faulty(*fs_);
  faulty.addFault(Fault{GetParam(), "KINLEX.DCT", 1, ENOSPC});
  EXPECT_NE(appendTextLine(faulty, dos("KINLEX.DCT"), "Smith"), 0);
  // No later step of appendTextLine may fail and replace this error, since lastError holds only
  // the latest one.
  EXPECT_EQ(faulty.lastError().operation, GetParam());
  EXPECT_EQ(faulty.lastError().name, dos("KINLEX.DCT"));
  EXPECT_EQ(faulty.lastError().code, ENOSPC);
}

// The write of the line goes by the name append here, whereas RecordFile writes are called write.
INSTANTIATE_TEST_SUITE_P(Steps, AppendFailure, ::testing::Values("open", "append", "sync", "close"));

}  // namespace
}  // namespace kinlex
