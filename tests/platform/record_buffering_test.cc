// The read-ahead and write-behind of record files: every record reads back
// as last written whatever the order of reads and writes, runs of records
// go out as few writes of the file layer, the write-through mode writes at
// once, and a failed or interrupted write of a run is always told.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/faulty_file_system.h"
#include "platform/files.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

constexpr int kLength = 7;  // records of an odd length never fill a window exactly

struct Crash {};

class RecordBufferingTest : public ::testing::Test {
 protected:
  RecordBufferingTest() : host_(makeHostFileSystem(dir_.path())), faulty_(*host_) {
    std::filesystem::create_directory(dir_.file("DB"));
  }

  static std::string dos(const std::string& fileName) { return "C:\\DB\\" + fileName; }
  std::string content(const std::string& fileName) const { return dir_.read("DB/" + fileName); }
  void put(const std::string& fileName, const std::string& bytes) const { dir_.write("DB/" + fileName, bytes); }

  static std::string record(int64_t k, int version) {
    std::string r = std::to_string(k * 10 + version);
    r.resize(kLength, static_cast<char>('a' + version % 26));
    return r;
  }
  static const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

  TempDir dir_;
  std::unique_ptr<FileSystem> host_;
  FaultyFileSystem faulty_;
};

// A model of the file beside the record file: random runs of sequential
// reads and writes, jumps, overlapping reads of records just written,
// recordCount and sync, in both modes. Every read must give what the
// model holds, and the file after close must equal the model.
TEST_F(RecordBufferingTest, ReadsGiveWhatWasLastWrittenInAnyOrder) {
  constexpr int64_t kRecords = 40000;  // several windows and runs
  for (RecordBuffering buffering : {RecordBuffering::WriteThrough, RecordBuffering::WriteBehind}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (buffering == RecordBuffering::WriteBehind ? " behind" : " through"));
      std::string model;
      for (int64_t k = 1; k <= kRecords; ++k) model += record(k, 0);
      put("FILE.DAT", model);
      RecordFile file;
      ASSERT_EQ(file.open(*host_, dos("FILE.DAT"), kLength, OpenMode::Update, buffering), 0);
      std::mt19937 random(seed);
      int64_t k = 1;
      uint8_t out[kLength];
      for (int step = 0; step < 3000; ++step) {
        const auto choice = random() % 100;
        if (choice < 8) {
          k = 1 + static_cast<int64_t>(random() % (kRecords + 20));  // a jump, sometimes behind the end
        } else if (choice < 12) {
          k = std::max<int64_t>(1, k - static_cast<int64_t>(random() % 50));  // back over recent records
        }
        const int run = 1 + static_cast<int>(random() % 400);
        const bool writing = random() % 2 == 0;
        // Half the runs go through views of the window or room in the
        // gathered run (write-behind only) instead of a call a record.
        const bool inPlace = random() % 2 == 0;
        if (inPlace && writing && buffering == RecordBuffering::WriteBehind) {
          for (int64_t end = k + run; k < end;) {
            uint8_t* slots = nullptr;
            int64_t granted = 0;
            ASSERT_EQ(file.reserveRecords(k, end - k, &slots, &granted), 0) << k;
            ASSERT_GE(granted, 1);
            ASSERT_LE(granted, end - k);
            for (int64_t j = 0; j < granted; ++j, ++k) {
              const std::string r = record(k, 1 + step);
              std::memcpy(slots + j * kLength, r.data(), kLength);
              const size_t at = static_cast<size_t>(k - 1) * kLength;
              if (model.size() < at + kLength) model.resize(at + kLength, '\0');
              model.replace(at, kLength, r);
            }
          }
        } else if (inPlace && !writing) {
          for (int64_t end = k + run; k < end;) {
            const size_t at = static_cast<size_t>(k - 1) * kLength;
            const uint8_t* view = nullptr;
            int64_t got = 0;
            if (at + kLength > model.size()) {
              ASSERT_NE(file.viewRecords(k, end - k, &view, &got), 0) << k;
              break;
            }
            ASSERT_EQ(file.viewRecords(k, end - k, &view, &got), 0) << k;
            ASSERT_GE(got, 1);
            ASSERT_LE(got, end - k);
            ASSERT_LE(at + static_cast<size_t>(got) * kLength, model.size());
            ASSERT_EQ(std::string(view, view + got * kLength), model.substr(at, static_cast<size_t>(got) * kLength))
                << "records from " << k;
            k += got;
          }
        } else {
          for (int i = 0; i < run; ++i, ++k) {
            const size_t at = static_cast<size_t>(k - 1) * kLength;
            if (writing) {
              const std::string r = record(k, 1 + step);
              ASSERT_EQ(file.writeRecord(k, bytes(r)), 0);
              if (model.size() < at + kLength) model.resize(at + kLength, '\0');  // a gap reads as zeros
              model.replace(at, kLength, r);
            } else if (at + kLength <= model.size()) {
              ASSERT_EQ(file.readRecord(k, out), 0) << k;
              ASSERT_EQ(std::string(out, out + kLength), model.substr(at, kLength)) << "record " << k;
            } else {
              ASSERT_NE(file.readRecord(k, out), 0) << k;
              break;
            }
          }
        }
        if (choice >= 98) {
          int64_t count = 0;
          ASSERT_EQ(file.recordCount(&count), 0);
          ASSERT_EQ(count, static_cast<int64_t>(model.size() / kLength));
        } else if (choice == 97) {
          ASSERT_EQ(file.sync(), 0);
          ASSERT_EQ(content("FILE.DAT"), model);
        }
      }
      ASSERT_EQ(file.close(), 0);
      EXPECT_EQ(content("FILE.DAT"), model);
    }
  }
}

TEST_F(RecordBufferingTest, SequentialReadsAreReadAheadAndOthersReadAlone) {
  std::string data;
  for (int64_t k = 1; k <= 20000; ++k) data += record(k, 0);
  put("INDIV2.DAT", data);
  RecordFile file;
  ASSERT_EQ(file.open(faulty_, dos("INDIV2.DAT"), kLength, OpenMode::Read), 0);
  uint8_t out[kLength];
  for (int64_t k = 1; k <= 20000; ++k) ASSERT_EQ(file.readRecord(k, out), 0);
  const int sequential = faulty_.count("read", "INDIV2");
  EXPECT_GE(sequential, 2);
  EXPECT_LE(sequential, 5);  // 140,000 bytes in windows of 64 KiB
  // Backwards, two apart, far from the window: one read each.
  for (int64_t k = 5000; k > 4980; k -= 2) ASSERT_EQ(file.readRecord(k, out), 0);
  EXPECT_EQ(faulty_.count("read", "INDIV2"), sequential + 10);
  EXPECT_EQ(file.close(), 0);
}

// The change list's mode: each record is on the file when writeRecord
// returns, and each is one write; a run given to writeRecords is on the
// file when it returns, as one write, and reads back as written.
TEST_F(RecordBufferingTest, WriteThroughWritesEachRecordAtOnce) {
  RecordFile file;
  ASSERT_EQ(file.open(faulty_, dos("CHANGES.LST"), kLength, OpenMode::Update), 0);
  std::string expected;
  for (int64_t k = 1; k <= 5; ++k) {
    ASSERT_EQ(file.writeRecord(k, bytes(record(k, 1))), 0);
    expected += record(k, 1);
    EXPECT_EQ(content("CHANGES.LST"), expected);
  }
  EXPECT_EQ(faulty_.count("write", "CHANGES"), 5);
  uint8_t out[kLength];
  for (int64_t k = 1; k <= 5; ++k) ASSERT_EQ(file.readRecord(k, out), 0);  // the window holds them
  const std::string run = record(2, 2) + record(3, 2) + record(4, 2);
  ASSERT_EQ(file.writeRecords(2, 3, bytes(run)), 0);
  expected.replace(kLength, run.size(), run);
  EXPECT_EQ(content("CHANGES.LST"), expected);
  EXPECT_EQ(faulty_.count("write", "CHANGES"), 6);
  for (int64_t k = 1; k <= 5; ++k) {
    ASSERT_EQ(file.readRecord(k, out), 0);
    EXPECT_EQ(std::string(out, out + kLength), expected.substr(static_cast<size_t>(k - 1) * kLength, kLength)) << k;
  }
  // A run that fails is told and leaves the file as it was; one from
  // record 0 writes nothing.
  faulty_.addFault({"write", "CHANGES.LST", 1, ENOSPC});
  EXPECT_NE(file.writeRecords(4, 4, bytes(run + record(7, 2))), 0);
  EXPECT_EQ(faulty_.lastError().operation, "write");
  EXPECT_EQ(faulty_.lastError().name, dos("CHANGES.LST"));
  EXPECT_EQ(faulty_.lastError().code, ENOSPC);
  EXPECT_NE(file.writeRecords(0, 1, bytes(run)), 0);
  EXPECT_EQ(faulty_.count("write", "CHANGES"), 7);
  EXPECT_EQ(content("CHANGES.LST"), expected);
  EXPECT_EQ(file.close(), 0);
}

TEST_F(RecordBufferingTest, WriteBehindGathersRunsAndWritesThemWhenTheRunEnds) {
  RecordFile file;
  ASSERT_EQ(file.open(faulty_, dos("INDIV2.NEW"), kLength, OpenMode::Truncate, RecordBuffering::WriteBehind), 0);
  std::string expected;
  for (int64_t k = 1; k <= 10; ++k) {
    ASSERT_EQ(file.writeRecord(k, bytes(record(k, 1))), 0);
    expected += record(k, 1);
  }
  EXPECT_EQ(faulty_.count("write", "INDIV2"), 0);
  EXPECT_EQ(content("INDIV2.NEW"), "");
  // A write elsewhere ends the run: the ten records go out as one write.
  ASSERT_EQ(file.writeRecord(20, bytes(record(20, 1))), 0);
  EXPECT_EQ(faulty_.count("write", "INDIV2"), 1);
  EXPECT_EQ(content("INDIV2.NEW"), expected);
  // A read of a gathered record writes the run first and sees it.
  uint8_t out[kLength];
  ASSERT_EQ(file.readRecord(20, out), 0);
  EXPECT_EQ(std::string(out, out + kLength), record(20, 1));
  EXPECT_EQ(faulty_.count("write", "INDIV2"), 2);
  // A long run is written in pieces of a bounded size, the rest at sync.
  for (int64_t k = 21; k <= 60000; ++k) ASSERT_EQ(file.writeRecord(k, bytes(record(k, 2))), 0);
  const int writes = faulty_.count("write", "INDIV2");
  EXPECT_GE(writes, 2 + 3);    // 420,000 bytes
  EXPECT_LE(writes, 2 + 100);  // not one a record
  ASSERT_EQ(file.sync(), 0);
  EXPECT_EQ(content("INDIV2.NEW").size(), 60000u * kLength);
  ASSERT_EQ(file.close(), 0);
}

// A long file written with write-behind asks for the disk's writeback of
// what was written, piece by piece and in order, as it is written, and of
// the rest when it is closed, so that a sync later (by the replacement,
// through another handle) finds it all on its way; one written through
// asks for none.
TEST_F(RecordBufferingTest, WrittenPiecesAreHandedToTheDiskAsTheyGo) {
  constexpr int64_t kRecords = 750000;  // 5.25 MB
  RecordFile file;
  ASSERT_EQ(file.open(faulty_, dos("INDIV2.NEW"), kLength, OpenMode::Truncate, RecordBuffering::WriteBehind), 0);
  for (int64_t k = 1; k <= kRecords; ++k) ASSERT_EQ(file.writeRecord(k, bytes(record(k, 1))), 0);
  const size_t whileWritten = faulty_.writebackHints().size();
  ASSERT_GE(whileWritten, 3u);
  ASSERT_EQ(file.close(), 0);
  const auto hints = faulty_.writebackHints();
  ASSERT_EQ(hints.size(), whileWritten + 1);
  uint64_t next = 0;
  for (size_t i = 0; i < hints.size(); ++i) {
    const auto& [offset, length] = hints[i];
    EXPECT_EQ(offset, next);
    if (i < whileWritten) {
      EXPECT_GE(length, 1024u * 1024u);
    }
    next = offset + length;
  }
  EXPECT_EQ(next, static_cast<uint64_t>(kRecords) * kLength);

  RecordFile through;
  ASSERT_EQ(through.open(faulty_, dos("CHANGES.LST"), kLength, OpenMode::Truncate), 0);
  for (int64_t k = 1; k <= 1000; ++k) ASSERT_EQ(through.writeRecord(k, bytes(record(k, 1))), 0);
  EXPECT_EQ(faulty_.writebackHints().size(), hints.size());
  ASSERT_EQ(through.close(), 0);
}

// Only close (or sync) writes what was gathered, so that every failure is
// told to a caller: a file given up without close keeps none of it.
TEST_F(RecordBufferingTest, GatheredRecordsOfAFileGivenUpAreNotWritten) {
  {
    RecordFile file;
    ASSERT_EQ(file.open(faulty_, dos("MARR2.NEW"), kLength, OpenMode::Truncate, RecordBuffering::WriteBehind), 0);
    for (int64_t k = 1; k <= 3; ++k) ASSERT_EQ(file.writeRecord(k, bytes(record(k, 1))), 0);
    uint8_t* slots = nullptr;
    int64_t granted = 0;
    ASSERT_EQ(file.reserveRecords(4, 2, &slots, &granted), 0);
    ASSERT_EQ(granted, 2);
    std::memset(slots, 'x', 2 * kLength);
    ASSERT_EQ(file.writeRecords(6, 1, bytes(record(6, 1))), 0);
  }
  EXPECT_EQ(faulty_.count("write"), 0);
  EXPECT_EQ(content("MARR2.NEW"), "");
}

// How a test writes the records of a file.
enum class WriteWay { OneACall, InPlace, AllAtOnce };
const WriteWay kWriteWays[] = {WriteWay::OneACall, WriteWay::InPlace, WriteWay::AllAtOnce};

std::string runRecord(int64_t k) {
  std::string r = std::to_string(k);
  r.resize(kLength, '.');
  return r;
}

// Writes a file of several runs with write-behind, then syncs and closes it;
// -1 at the first call that fails.
int writeRuns(FileSystem& fs, const std::string& name, int64_t records, WriteWay way = WriteWay::OneACall) {
  RecordFile file;
  if (file.open(fs, name, kLength, OpenMode::Truncate, RecordBuffering::WriteBehind) != 0) return -1;
  if (way == WriteWay::AllAtOnce) {
    std::string all;
    for (int64_t k = 1; k <= records; ++k) all += runRecord(k);
    if (file.writeRecords(1, records, reinterpret_cast<const uint8_t*>(all.data())) != 0) return -1;
  }
  for (int64_t k = 1; way != WriteWay::AllAtOnce && k <= records;) {
    if (way == WriteWay::OneACall) {
      if (file.writeRecord(k, reinterpret_cast<const uint8_t*>(runRecord(k).data())) != 0) return -1;
      ++k;
      continue;
    }
    uint8_t* slots = nullptr;
    int64_t granted = 0;
    if (file.reserveRecords(k, records - k + 1, &slots, &granted) != 0) return -1;
    for (int64_t j = 0; j < granted; ++j, ++k) std::memcpy(slots + j * kLength, runRecord(k).data(), kLength);
  }
  if (file.sync() != 0) return -1;
  return file.close();
}

// Each write, the sync and the close of a file of several runs failed in
// turn: the failure reaches the caller with the operation, the file and the
// reason, and nothing reports success over a lost run.
TEST_F(RecordBufferingTest, EachFailingCallOfAWrittenFileIsTold) {
  constexpr int64_t kRecords = 50000;  // 350,000 bytes
  for (WriteWay way : kWriteWays) {
    SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)));
    FaultyFileSystem counting(*host_);
    ASSERT_EQ(writeRuns(counting, dos("INDIV2.NEW"), kRecords, way), 0);
    const std::string whole = content("INDIV2.NEW");
    ASSERT_EQ(whole.size(), static_cast<size_t>(kRecords) * kLength);
    EXPECT_EQ(whole.substr(whole.size() - kLength), runRecord(kRecords));
    const int writes = counting.count("write", "INDIV2.NEW");
    ASSERT_GE(writes, 3);
    std::vector<Fault> faults;
    for (int n = 1; n <= writes; ++n) faults.push_back({"write", "INDIV2.NEW", n, ENOSPC});
    faults.push_back({"sync", "INDIV2.NEW", 1, ENOSPC});
    faults.push_back({"close", "INDIV2.NEW", 1, ENOSPC});
    for (const Fault& fault : faults) {
      SCOPED_TRACE(fault.operation + " " + std::to_string(fault.occurrence));
      FaultyFileSystem fs(*host_);
      fs.addFault(fault);
      EXPECT_EQ(writeRuns(fs, dos("INDIV2.NEW"), kRecords, way), -1);
      EXPECT_EQ(fs.lastError().operation, fault.operation);
      EXPECT_EQ(fs.lastError().name, dos("INDIV2.NEW"));
      EXPECT_EQ(fs.lastError().code, ENOSPC);
    }
  }
}

// Views of a file of several windows: each read failed in turn is told
// with the operation, the file and the reason, and a view behind the end
// fails as a read of the record would.
TEST_F(RecordBufferingTest, EachFailingReadOfAViewedFileIsTold) {
  constexpr int64_t kRecords = 30000;  // 210,000 bytes, four windows
  std::string data;
  for (int64_t k = 1; k <= kRecords; ++k) data += record(k, 0);
  put("INDIV2.DAT", data);
  // Views of the whole file, -1 at the first call that fails.
  auto viewAll = [&](FileSystem& fs, std::string* seen) {
    RecordFile file;
    if (file.open(fs, dos("INDIV2.DAT"), kLength, OpenMode::Read) != 0) return -1;
    for (int64_t k = 1; k <= kRecords;) {
      const uint8_t* view = nullptr;
      int64_t got = 0;
      if (file.viewRecords(k, kRecords - k + 1, &view, &got) != 0) return -1;
      seen->append(view, view + got * kLength);
      k += got;
    }
    const uint8_t* view = nullptr;
    int64_t got = 0;
    if (file.viewRecords(kRecords + 1, 1, &view, &got) == 0) return 1;  // a view behind the end
    if (fs.lastError().reason != "unexpected end of file (record " + std::to_string(kRecords + 1) + ")") return -1;
    return file.close();
  };
  FaultyFileSystem counting(*host_);
  std::string seen;
  ASSERT_EQ(viewAll(counting, &seen), 0);
  EXPECT_EQ(seen, data);
  const int reads = counting.count("read", "INDIV2.DAT");
  EXPECT_GE(reads, 4);
  EXPECT_LE(reads, 6);  // a window at a time, not a read a record
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE("read " + std::to_string(n));
    FaultyFileSystem fs(*host_);
    fs.addFault({"read", "INDIV2.DAT", n, EIO});
    std::string part;
    EXPECT_EQ(viewAll(fs, &part), -1);
    EXPECT_EQ(fs.lastError().operation, "read");
    EXPECT_EQ(fs.lastError().name, dos("INDIV2.DAT"));
    EXPECT_EQ(fs.lastError().code, EIO);
  }
}

// Views at the edges of the read-ahead window and of the file, a case a
// row: what each step gives (the bytes the file holds, so many records, or
// a failure) and the reads and writes of the file layer it makes. The file
// holds a window and 100 records more, then 3 bytes of one more.
TEST_F(RecordBufferingTest, AViewEndsAtTheWindowsOrTheFilesLastWholeRecord) {
  constexpr int64_t kWindow = (64 * 1024) / kLength;  // records a window reads
  constexpr int64_t kWhole = kWindow + 100;
  constexpr int64_t kFails = -1;
  enum What { View, Write };
  struct Step {
    What what;
    int64_t k;
    int64_t most;    // of a view
    int64_t got;     // of a view: the records given, or kFails
    int reads;       // of the file layer, made by the step
    int writes;
  };
  struct Case {
    const char* label;
    RecordBuffering buffering;
    std::vector<Step> steps;
  };
  const auto through = RecordBuffering::WriteThrough;
  const auto behind = RecordBuffering::WriteBehind;
  const Case cases[] = {
      {"a first view reads a window from record k", through, {{View, 1, kWhole, kWindow, 1, 0}}},
      {"the window's last record comes from it", through, {{View, 1, 1, 1, 1, 0}, {View, kWindow, 5, 1, 0, 0}}},
      {"the record behind the window reads the next",
       through,
       {{View, 1, 1, 1, 1, 0}, {View, kWindow + 1, kWhole, 100, 1, 0}}},
      {"most cuts a view inside the window", through, {{View, 1, 1, 1, 1, 0}, {View, 100, 10, 10, 0, 0}}},
      {"most below 1 views one record", through, {{View, 5, 0, 1, 1, 0}, {View, 6, -3, 1, 0, 0}}},
      {"the last whole record", through, {{View, kWhole, 5, 1, 1, 0}}},
      {"the record the file ends inside", through, {{View, kWhole + 1, 1, kFails, 1, 0}}},
      {"a window ending inside a record gives the whole ones before it",
       through,
       {{View, kWindow + 1, 1, 1, 1, 0}, {View, kWhole, 5, 1, 0, 0}, {View, kWhole + 1, 1, kFails, 1, 0}}},
      {"records behind the end", through, {{View, kWhole + 5, 1, kFails, 1, 0}}},
      {"record 0", through, {{View, 0, 1, kFails, 0, 0}}},
      {"the file grown behind a window that ends inside a record",
       through,
       {{View, kWindow + 1, 1, 1, 1, 0},
        {Write, kWhole + 2, 0, 0, 0, 1},
        {View, kWhole, 5, 1, 0, 0},
        {View, kWhole + 1, 5, 2, 1, 0}}},
      {"a record gathered behind the window stays out of a view of it",
       behind,
       {{View, 1, 1, 1, 1, 0},
        {Write, kWindow + 1, 0, 0, 0, 0},
        {View, kWindow, 5, 1, 0, 0},
        {View, kWindow + 1, kWhole, 100, 1, 1}}},
      {"a record gathered inside the window is written before the view",
       behind,
       {{View, 1, 1, 1, 1, 0}, {Write, kWindow - 1, 0, 0, 0, 0}, {View, kWindow - 2, 5, 5, 1, 1}}},
  };
  std::string data;
  for (int64_t k = 1; k <= kWhole; ++k) data += record(k, 0);
  data += "end";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    put("FILE.DAT", data);
    std::string model = data;
    RecordFile file;
    ASSERT_EQ(file.open(faulty_, dos("FILE.DAT"), kLength, OpenMode::Update, c.buffering), 0);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const int reads = faulty_.count("read", "FILE.DAT");
      const int writes = faulty_.count("write", "FILE.DAT");
      const size_t at = static_cast<size_t>(std::max<int64_t>(step.k - 1, 0)) * kLength;
      if (step.what == Write) {
        const std::string r = record(step.k, 1);
        ASSERT_EQ(file.writeRecord(step.k, bytes(r)), 0);
        if (model.size() < at + kLength) model.resize(at + kLength, '\0');
        model.replace(at, kLength, r);
      } else {
        const uint8_t* view = nullptr;
        int64_t got = 0;
        if (step.got == kFails) {
          EXPECT_NE(file.viewRecords(step.k, step.most, &view, &got), 0);
          EXPECT_EQ(faulty_.lastError().name, dos("FILE.DAT"));
          EXPECT_EQ(faulty_.lastError().reason, step.k < 1 ? "record number 0 out of range"
                                                           : "unexpected end of file (record " +
                                                                 std::to_string(step.k) + ")");
        } else {
          ASSERT_EQ(file.viewRecords(step.k, step.most, &view, &got), 0);
          ASSERT_EQ(got, step.got);
          EXPECT_EQ(std::string(view, view + got * kLength), model.substr(at, static_cast<size_t>(got) * kLength));
        }
      }
      EXPECT_EQ(faulty_.count("read", "FILE.DAT") - reads, step.reads);
      EXPECT_EQ(faulty_.count("write", "FILE.DAT") - writes, step.writes);
    }
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(content("FILE.DAT"), model);
  }
}

// Room in the gathered run is a write-behind file's: one written through
// refuses it and writes nothing.
TEST_F(RecordBufferingTest, RoomInAWrittenThroughFileIsRefused) {
  RecordFile file;
  ASSERT_EQ(file.open(faulty_, dos("CHANGES.LST"), kLength, OpenMode::Update), 0);
  uint8_t* slots = nullptr;
  int64_t granted = 0;
  EXPECT_NE(file.reserveRecords(1, 1, &slots, &granted), 0);
  EXPECT_EQ(faulty_.lastError().operation, "write");
  EXPECT_EQ(faulty_.lastError().name, dos("CHANGES.LST"));
  EXPECT_NE(file.reserveRecords(0, 1, &slots, &granted), 0);
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(faulty_.count("write"), 0);
  EXPECT_EQ(content("CHANGES.LST"), "");
}

// A crash at every change of the writing: what reached the file is always
// the first records as written, never a record out of place, and the run
// never got to report success.
TEST_F(RecordBufferingTest, ACrashAtAnyWriteLeavesTheRecordsBeforeIt) {
  constexpr int64_t kRecords = 50000;
  for (WriteWay way : kWriteWays) {
    SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)));
    FaultyFileSystem counting(*host_);
    ASSERT_EQ(writeRuns(counting, dos("INDIV2.NEW"), kRecords, way), 0);
    const std::string whole = content("INDIV2.NEW");
    const int changes = counting.changesSoFar();
    ASSERT_GE(changes, 4);  // the open, writes, the sync
    for (int n = 1; n < changes; ++n) {
      SCOPED_TRACE("crash after " + std::to_string(n) + " of " + std::to_string(changes));
      std::filesystem::remove(dir_.file("DB/INDIV2.NEW"));
      FaultyFileSystem fs(*host_);
      fs.crashAfter(n, [] { throw Crash{}; });
      bool crashed = false;
      try {
        writeRuns(fs, dos("INDIV2.NEW"), kRecords, way);
      } catch (const Crash&) {
        crashed = true;
      }
      EXPECT_TRUE(crashed);
      const std::string left = content("INDIV2.NEW");
      EXPECT_LE(left.size(), whole.size());  // all of it when only the sync was left
      EXPECT_EQ(left.size() % kLength, 0u);
      EXPECT_EQ(left, whole.substr(0, left.size()));
    }
  }
}

TEST_F(RecordBufferingTest, ByteStreamReadsAheadAndSplitsNothing) {
  std::string data;
  for (int k = 0; k < 20000; ++k) data += record(k, 3);
  put("NAME2.DAT", data);
  ByteStream stream;
  ASSERT_EQ(stream.open(faulty_, dos("NAME2.DAT")), 0);
  std::string got;
  std::mt19937 random(7);
  while (got.size() < data.size()) {
    const size_t n = std::min<size_t>(data.size() - got.size(), 1 + random() % (random() % 10 == 0 ? 100000 : 30));
    std::vector<uint8_t> out(n);
    ASSERT_EQ(stream.read(n, out.data()), 0) << got.size();
    got.append(out.begin(), out.end());
  }
  EXPECT_EQ(got, data);
  EXPECT_LE(faulty_.count("read", "NAME2"), 10);
  uint8_t byte = 0;
  EXPECT_NE(stream.read(1, &byte), 0);
  EXPECT_EQ(faulty_.lastError().reason, "unexpected end of file");
  EXPECT_EQ(stream.close(), 0);
}

}  // namespace
}  // namespace kinlex
