// The file operations the phases use, on top of the file layer: byte streams,
// fixed-length record files (records counted from 1), text lines. Each
// returns 0 on success and -1 on failure, with fs.lastError() telling why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kinlex {

// Sequential reading from the start of a file, through a read-ahead buffer
// (one read of the file layer per 64 KiB, not one per call).
class ByteStream {
 public:
  int open(FileSystem& fs, const std::string& name);
  // Reads exactly n bytes into out; a short read (end of file) fails with
  // the reason "unexpected end of file".
  int read(size_t n, uint8_t* out);
  // When the next n bytes are already read ahead: takes them, as read would
  // without calling the file layer, and returns where they lie (valid until
  // the next read or close). Otherwise takes nothing and returns nullptr:
  // read then fetches what is missing.
  const uint8_t* takeBuffered(size_t n) {
    if (buffer_.size() - bufferPos_ < n) return nullptr;
    const uint8_t* bytes = buffer_.data() + bufferPos_;
    bufferPos_ += n;
    return bytes;
  }
  int close();
  bool isOpen() const { return file_ != nullptr; }

 private:
  FileSystem* fs_ = nullptr;
  std::unique_ptr<FileHandle> file_;
  uint64_t position_ = 0;  // of the first byte behind the buffer
  std::vector<uint8_t> buffer_;
  size_t bufferPos_ = 0;
  bool atEnd_ = false;
};

// How a record file's writes reach the file.
enum class RecordBuffering {
  // Each writeRecord (each writeRecords: its whole run) is one write of the
  // file layer, done before it returns (the change list: a record that
  // failed must stop the run at once).
  WriteThrough,
  // Runs of consecutive records are gathered and written as one, when the
  // run ends (a write elsewhere, a read that overlaps it, a full buffer) and
  // at sync, recordCount and close. A failure is then reported by the call
  // that wrote the run, with the file layer's operation ("write"), the file
  // and the reason. A file closed without close() loses what was gathered.
  WriteBehind,
};

// Record access with a fixed record length. Record k occupies the bytes
// (k - 1) * length onward. Reads that follow one another record by record
// are served from a read-ahead window; a record written through this object
// is always read back as written.
class RecordFile {
 public:
  // mode Read, Update (created when absent, never shortened) or Truncate.
  int open(FileSystem& fs, const std::string& name, int recordLength, OpenMode mode,
           RecordBuffering buffering = RecordBuffering::WriteThrough);
  int readRecord(int64_t k, uint8_t* out);  // fails behind the end of the file
  int writeRecord(int64_t k, const uint8_t* data);
  // The records from k on, at most `most` of them (at least 1), where they
  // lie in the read-ahead window, without copying: *records points at
  // record k and *got tells how many whole records follow it there (at
  // least 1). The view is valid until the next call on this file. The
  // window is read from record k when it does not hold it, as a sequential
  // readRecord would; with no whole record k in the file the call fails as
  // readRecord does.
  int viewRecords(int64_t k, int64_t most, const uint8_t** records, int64_t* got);
  // Room for the records from k on, at most `most` of them (at least 1), in
  // the gathered run of a write-behind file: *slots points at record k's
  // bytes and *granted tells how many records may be put there (at least
  // 1). They count as written with the bytes put there before the next call
  // on this file. The run written before is written first when record k
  // does not continue it or it is full (a failure is then told by this
  // call). A write-through file refuses.
  int reserveRecords(int64_t k, int64_t most, uint8_t** slots, int64_t* granted);
  // The count records from k on, given one after another in data, as
  // writeRecord would write them one after another; a write-through file
  // writes them as one write of the file layer, done before it returns
  // (a failure writes nothing behind the point where it failed).
  int writeRecords(int64_t k, int64_t count, const uint8_t* data);
  int recordCount(int64_t* count);  // whole records in the file
  int sync();
  int close();
  bool isOpen() const { return file_ != nullptr; }
  int recordLength() const { return length_; }

 private:
  int flushWrites();
  void forgetWindowOver(uint64_t offset, size_t n);
  int checkRecordNumber(const char* operation, int64_t k);
  // Reads the window from the byte offset on (after writing a gathered run
  // it overlaps); 0 with window_ holding what the file has there.
  int fillWindow(uint64_t offset);

  FileSystem* fs_ = nullptr;
  std::unique_ptr<FileHandle> file_;
  int length_ = 0;
  bool writeBehind_ = false;
  // Read-ahead: the bytes from windowStart_, and where the next record of a
  // sequential read would start.
  std::vector<uint8_t> window_;
  uint64_t windowStart_ = 0;
  uint64_t nextSequential_ = 0;
  bool haveRead_ = false;
  // Write-behind: the consecutive bytes from pendingStart_ not yet written,
  // the first pendingSize_ bytes of pending_. They never share a byte with
  // the read-ahead window: the room reserved for a record forgets a window
  // it overlaps, and a window read writes first what it would overlap.
  std::vector<uint8_t> pending_;
  size_t pendingSize_ = 0;
  uint64_t pendingStart_ = 0;
  // The bytes written since the system was last asked to start writing
  // them to the disk, from writtenLow_ to writtenHigh_.
  uint64_t writtenLow_ = 0;
  uint64_t writtenHigh_ = 0;
};

// Text lines, read without their line end. A line ends at CR LF, at LF
// alone, or at the end of the file; a CR is never part of a line.
class TextReader {
 public:
  int open(FileSystem& fs, const std::string& name);
  // 1 with a line in out, 0 at the end of the file, -1 on failure.
  int readLine(std::string& out);
  int close();

 private:
  FileSystem* fs_ = nullptr;
  std::unique_ptr<FileHandle> file_;
  std::string buffer_;
  size_t bufferPos_ = 0;
  uint64_t position_ = 0;
  bool atEnd_ = false;
};

// Opens the file for appending (created when absent), writes the text and
// CR LF, forces it to disk and closes it. When the file does not end in a
// line end, CR LF goes first, so the text starts a line of its own.
int appendTextLine(FileSystem& fs, const std::string& name, const std::string& text);

// Size of a file in bytes, or -1 (with lastError) when it cannot be had.
int64_t fileSize(FileSystem& fs, const std::string& name);

}  // namespace kinlex
