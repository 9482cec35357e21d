#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kinlex {
namespace {

constexpr size_t kTextChunk = 4096;
// The read-ahead window of sequential reads and the most gathered for one
// write: large enough that the system calls cost little beside the copying,
// small enough to stay in the processor's cache.
constexpr size_t kReadAhead = 64 * 1024;
constexpr size_t kWriteBehind = 128 * 1024;
// Written bytes handed to the disk's writeback in pieces of this size while
// a new file is written, so that its sync finds little left to do.
constexpr uint64_t kWritebackPiece = 1024 * 1024;

int reportShort(FileSystem& fs, const std::string& operation, const std::string& name, const std::string& reason) {
  fs.setLastError(FileError{operation, name, reason, 0, ""});
  return -1;
}

// A call on a stream that is not open: reported when the file system is known.
int notOpen(FileSystem* fs, const std::string& operation) {
  if (fs) reportShort(*fs, operation, "(no file)", "the file is not open");
  return -1;
}

// Whether the n bytes from offset share a byte with the size bytes from start.
bool overlaps(uint64_t start, size_t size, uint64_t offset, size_t n) {
  return size != 0 && offset < start + size && start < offset + n;
}

// Closes a reading stream: its read-ahead is dropped and the file closed
// (the stream is closed even when closing the file fails).
template <typename Buffer>
int closeReading(FileSystem* fs, std::unique_ptr<FileHandle>& open, Buffer& buffer, size_t& bufferPos) {
  if (!open) return notOpen(fs, "close");
  std::unique_ptr<FileHandle> file = std::move(open);
  buffer.clear();
  bufferPos = 0;
  return file->close();
}

}  // namespace

// ---- ByteStream ----

int ByteStream::open(FileSystem& fs, const std::string& name) {
  fs_ = &fs;
  file_ = fs.open(name, OpenMode::Read);
  position_ = 0;
  buffer_.clear();
  bufferPos_ = 0;
  atEnd_ = false;
  return file_ ? 0 : -1;
}

int ByteStream::read(size_t n, uint8_t* out) {
  if (!file_) return notOpen(fs_, "read");
  size_t copied = 0;
  while (copied < n) {
    if (bufferPos_ == buffer_.size()) {
      if (atEnd_) return reportShort(*fs_, "read", file_->name(), "unexpected end of file");
      // Larger reads go straight into out, past the buffer.
      const size_t want = n - copied >= kReadAhead ? n - copied : kReadAhead;
      uint8_t* into = want == n - copied ? out + copied : nullptr;
      if (!into) buffer_.resize(kReadAhead);
      size_t got = 0;
      if (file_->readAt(position_, into ? into : buffer_.data(), want, &got) != 0) {
        buffer_.clear();
        bufferPos_ = 0;
        return -1;
      }
      position_ += got;
      if (got < want) atEnd_ = true;
      if (into) {
        buffer_.clear();
        bufferPos_ = 0;
        copied += got;
        continue;
      }
      buffer_.resize(got);
      bufferPos_ = 0;
      continue;
    }
    const size_t take = std::min(n - copied, buffer_.size() - bufferPos_);
    std::memcpy(out + copied, buffer_.data() + bufferPos_, take);
    bufferPos_ += take;
    copied += take;
  }
  return 0;
}

int ByteStream::close() { return closeReading(fs_, file_, buffer_, bufferPos_); }

// ---- RecordFile ----

int RecordFile::open(FileSystem& fs, const std::string& name, int recordLength, OpenMode mode,
                     RecordBuffering buffering) {
  fs_ = &fs;
  file_.reset();
  length_ = recordLength;
  writeBehind_ = buffering == RecordBuffering::WriteBehind;
  window_.clear();
  windowStart_ = 0;
  haveRead_ = false;
  pendingSize_ = 0;
  pendingStart_ = 0;
  writtenLow_ = writtenHigh_ = 0;
  if (recordLength <= 0 || mode == OpenMode::Append || mode == OpenMode::AppendOwn)
    return reportShort(fs, "open", name, "not a record file mode or length");
  file_ = fs.open(name, mode);
  return file_ ? 0 : -1;
}

// Writes the gathered run of records; on failure it is dropped (the caller
// reports the failure and ends the run).
int RecordFile::flushWrites() {
  if (pendingSize_ == 0) return 0;
  const size_t size = pendingSize_;
  pendingSize_ = 0;  // the buffer keeps its room for the next run
  const int result = file_->writeAt(pendingStart_, pending_.data(), size);
  if (result == 0) {
    const uint64_t end = pendingStart_ + size;
    if (writtenHigh_ == writtenLow_) {
      writtenLow_ = pendingStart_;
      writtenHigh_ = end;
    } else {
      writtenLow_ = std::min(writtenLow_, pendingStart_);
      writtenHigh_ = std::max(writtenHigh_, end);
    }
    if (writtenHigh_ - writtenLow_ >= kWritebackPiece) {
      file_->startWriteback(writtenLow_, writtenHigh_ - writtenLow_);
      writtenLow_ = writtenHigh_ = 0;
    }
  }
  return result;
}

void RecordFile::forgetWindowOver(uint64_t offset, size_t n) {
  if (window_.empty()) return;
  if (overlaps(windowStart_, window_.size(), offset, n)) window_.clear();
}

int RecordFile::checkRecordNumber(const char* operation, int64_t k) {
  if (!file_) return notOpen(fs_, operation);
  if (k < 1) return reportShort(*fs_, operation, file_->name(), "record number " + std::to_string(k) + " out of range");
  return 0;
}

int RecordFile::fillWindow(uint64_t offset) {
  const size_t length = static_cast<size_t>(length_);
  // The records that follow are read with this one.
  const size_t records = kReadAhead / length > 0 ? kReadAhead / length : 1;
  window_.resize(records * length);
  windowStart_ = offset;
  if (overlaps(pendingStart_, pendingSize_, offset, window_.size()) && flushWrites() != 0) {
    window_.clear();
    return -1;
  }
  size_t got = 0;
  if (file_->readAt(offset, window_.data(), window_.size(), &got) != 0) {
    window_.clear();
    return -1;
  }
  window_.resize(got);
  return 0;
}

int RecordFile::readRecord(int64_t k, uint8_t* out) {
  if (checkRecordNumber("read", k) != 0) return -1;
  const size_t length = static_cast<size_t>(length_);
  const uint64_t offset = static_cast<uint64_t>(k - 1) * length;
  // A read of records still gathered sees them as written.
  if (overlaps(pendingStart_, pendingSize_, offset, length) && flushWrites() != 0)
    return -1;
  const bool sequential = haveRead_ && offset == nextSequential_;
  haveRead_ = true;
  nextSequential_ = offset + length;
  if (!window_.empty() && offset >= windowStart_ && offset + length <= windowStart_ + window_.size()) {
    std::memcpy(out, window_.data() + (offset - windowStart_), length);
    return 0;
  }
  size_t got = 0;
  if (sequential) {
    if (fillWindow(offset) != 0) return -1;
    got = window_.size();
    if (got >= length) std::memcpy(out, window_.data(), length);
  } else if (file_->readAt(offset, out, length, &got) != 0) {
    return -1;
  }
  if (got < length)
    return reportShort(*fs_, "read", file_->name(),
                       "unexpected end of file (record " + std::to_string(k) + ")");
  return 0;
}

int RecordFile::viewRecords(int64_t k, int64_t most, const uint8_t** records, int64_t* got) {
  if (checkRecordNumber("read", k) != 0) return -1;
  const size_t length = static_cast<size_t>(length_);
  const uint64_t offset = static_cast<uint64_t>(k - 1) * length;
  // A read of records still gathered sees them as written.
  if (overlaps(pendingStart_, pendingSize_, offset, length) && flushWrites() != 0) return -1;
  const bool inWindow =
      !window_.empty() && offset >= windowStart_ && offset + length <= windowStart_ + window_.size();
  // A window that does not hold record k is read from it on: either way the
  // window starts at or before record k, so `ahead` cannot wrap.
  if (!inWindow && fillWindow(offset) != 0) return -1;
  const uint64_t ahead = windowStart_ + window_.size() - offset;
  // Only a window just read (an empty one too) can lack a whole record k:
  // the file ends before it does.
  if (ahead < length)
    return reportShort(*fs_, "read", file_->name(),
                       "unexpected end of file (record " + std::to_string(k) + ")");
  // No gathered record lies in the window (see pending_), so the records
  // viewed are as written.
  const int64_t whole = static_cast<int64_t>(ahead / length);
  const int64_t count = std::min(whole, std::max<int64_t>(most, 1));
  haveRead_ = true;
  nextSequential_ = offset + static_cast<uint64_t>(count) * length;
  *records = window_.data() + (offset - windowStart_);
  *got = count;
  return 0;
}

int RecordFile::reserveRecords(int64_t k, int64_t most, uint8_t** slots, int64_t* granted) {
  if (checkRecordNumber("write", k) != 0) return -1;
  if (!writeBehind_) return reportShort(*fs_, "write", file_->name(), "records written through are not gathered");
  const size_t length = static_cast<size_t>(length_);
  const uint64_t offset = static_cast<uint64_t>(k - 1) * length;
  const bool continues = pendingSize_ != 0 && offset == pendingStart_ + pendingSize_;
  if (!continues || pendingSize_ + length > kWriteBehind) {
    if (flushWrites() != 0) return -1;
    pendingStart_ = offset;
  }
  // As many as fit beside what is gathered; a record longer than the whole
  // run is gathered alone.
  const size_t room = kWriteBehind > pendingSize_ ? (kWriteBehind - pendingSize_) / length : 0;
  const int64_t count = std::min<int64_t>(std::max<int64_t>(most, 1), std::max<size_t>(room, 1));
  const size_t bytes = static_cast<size_t>(count) * length;
  forgetWindowOver(offset, bytes);
  if (pending_.size() < pendingSize_ + bytes) pending_.resize(std::max(pendingSize_ + bytes, kWriteBehind));
  *slots = pending_.data() + pendingSize_;
  *granted = count;
  pendingSize_ += bytes;
  return 0;
}

int RecordFile::writeRecord(int64_t k, const uint8_t* data) {
  if (checkRecordNumber("write", k) != 0) return -1;
  const size_t length = static_cast<size_t>(length_);
  if (!writeBehind_) {
    const uint64_t offset = static_cast<uint64_t>(k - 1) * length;
    forgetWindowOver(offset, length);
    return file_->writeAt(offset, data, length);
  }
  uint8_t* slot = nullptr;
  int64_t granted = 0;
  if (reserveRecords(k, 1, &slot, &granted) != 0) return -1;
  std::memcpy(slot, data, length);
  return 0;
}

int RecordFile::writeRecords(int64_t k, int64_t count, const uint8_t* data) {
  if (count <= 0) return 0;
  const size_t length = static_cast<size_t>(length_);
  if (!writeBehind_) {
    // Written through: the whole run as one write, done before it returns.
    if (checkRecordNumber("write", k) != 0) return -1;
    const uint64_t offset = static_cast<uint64_t>(k - 1) * length;
    const size_t bytes = static_cast<size_t>(count) * length;
    forgetWindowOver(offset, bytes);
    return file_->writeAt(offset, data, bytes);
  }
  for (int64_t done = 0; done < count;) {
    uint8_t* slots = nullptr;
    int64_t granted = 0;
    if (reserveRecords(k + done, count - done, &slots, &granted) != 0) return -1;
    std::memcpy(slots, data + static_cast<size_t>(done) * length, static_cast<size_t>(granted) * length);
    done += granted;
  }
  return 0;
}

int RecordFile::recordCount(int64_t* count) {
  if (!file_) return notOpen(fs_, "size");
  if (flushWrites() != 0) return -1;
  uint64_t bytes = 0;
  if (file_->size(&bytes) != 0) return -1;
  *count = static_cast<int64_t>(bytes / static_cast<uint64_t>(length_));
  return 0;
}

int RecordFile::sync() {
  if (!file_) return notOpen(fs_, "sync");
  if (flushWrites() != 0) return -1;
  return file_->sync();
}

int RecordFile::close() {
  if (!file_) return notOpen(fs_, "close");
  const int flushed = flushWrites();
  std::unique_ptr<FileHandle> file = std::move(file_);
  window_.clear();
  if (flushed != 0) {
    // The write's failure is the one told; the handle closes silently.
    return -1;
  }
  // What is still only in memory goes to the disk's writeback too, so that
  // a sync later, through another handle, finds little left to wait for.
  if (writtenHigh_ != writtenLow_) file->startWriteback(writtenLow_, writtenHigh_ - writtenLow_);
  writtenLow_ = writtenHigh_ = 0;
  return file->close();
}

// ---- TextReader ----

int TextReader::open(FileSystem& fs, const std::string& name) {
  fs_ = &fs;
  file_ = fs.open(name, OpenMode::Read);
  buffer_.clear();
  bufferPos_ = 0;
  position_ = 0;
  atEnd_ = false;
  return file_ ? 0 : -1;
}

int TextReader::readLine(std::string& out) {
  out.clear();
  if (!file_) return notOpen(fs_, "read");
  // Fills the buffer when it is used up: 1 with bytes, 0 at the end, -1 on failure.
  auto fill = [this]() -> int {
    if (bufferPos_ < buffer_.size()) return 1;
    if (atEnd_) return 0;
    buffer_.resize(kTextChunk);
    size_t got = 0;
    if (file_->readAt(position_, buffer_.data(), kTextChunk, &got) != 0) {
      buffer_.clear();
      bufferPos_ = 0;
      return -1;
    }
    buffer_.resize(got);
    bufferPos_ = 0;
    position_ += got;
    if (got == 0) atEnd_ = true;
    return got > 0 ? 1 : 0;
  };
  for (;;) {
    const int state = fill();
    if (state < 0) return -1;
    if (state == 0) return out.empty() ? 0 : 1;  // a last line without a line end
    const char c = buffer_[bufferPos_++];
    if (c == '\n') return 1;
    if (c == '\r') {
      // CR LF ends a line; so does a CR alone, which is never kept.
      const int next = fill();
      if (next < 0) return -1;
      if (next > 0 && buffer_[bufferPos_] == '\n') ++bufferPos_;
      return 1;
    }
    out.push_back(c);
  }
}

int TextReader::close() { return closeReading(fs_, file_, buffer_, bufferPos_); }

// ---- single calls ----

int appendTextLine(FileSystem& fs, const std::string& name, const std::string& text) {
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::Append);
  if (!file) return -1;
  // A file whose last line has no line end (written by hand) gets one first,
  // so that the new line is not glued to it.
  uint64_t bytes = 0;
  if (file->size(&bytes) != 0) return -1;
  std::string lineEnd;  // what the last line lacks of its CR LF
  if (bytes > 0) {
    char last = 0;
    size_t got = 0;
    if (file->readAt(bytes - 1, &last, 1, &got) != 0) return -1;
    if (got != 1) return reportShort(fs, "read", name, "unexpected end of file");
    lineEnd = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
  }
  const std::string line = lineEnd + text + "\r\n";
  if (file->append(line.data(), line.size()) != 0) return -1;
  if (file->sync() != 0) return -1;
  return file->close();
}

int64_t fileSize(FileSystem& fs, const std::string& name) {
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::Read);
  if (!file) return -1;
  uint64_t bytes = 0;
  if (file->size(&bytes) != 0) return -1;
  if (file->close() != 0) return -1;
  if (bytes > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return reportShort(fs, "size", name, "file too large");
  return static_cast<int64_t>(bytes);
}

}  // namespace kinlex
