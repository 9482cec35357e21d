#include "platform/files.h"

#include <limits>

namespace kinlex {
namespace {

constexpr size_t kTextChunk = 4096;

int reportShort(FileSystem& fs, const std::string& operation, const std::string& name, const std::string& reason) {
  fs.setLastError(FileError{operation, name, reason, 0, ""});
  return -1;
}

// A call on a stream that is not open: reported when the file system is known.
int notOpen(FileSystem* fs, const std::string& operation) {
  if (fs) reportShort(*fs, operation, "(no file)", "the file is not open");
  return -1;
}

}  // namespace

// ---- ByteStream ----

int ByteStream::open(FileSystem& fs, const std::string& name) {
  fs_ = &fs;
  file_ = fs.open(name, OpenMode::Read);
  position_ = 0;
  return file_ ? 0 : -1;
}

int ByteStream::read(size_t n, uint8_t* out) {
  if (!file_) return notOpen(fs_, "read");
  size_t got = 0;
  if (file_->readAt(position_, out, n, &got) != 0) return -1;
  position_ += got;
  if (got < n) return reportShort(*fs_, "read", file_->name(), "unexpected end of file");
  return 0;
}

int ByteStream::close() {
  if (!file_) return notOpen(fs_, "close");
  std::unique_ptr<FileHandle> file = std::move(file_);
  return file->close();
}

// ---- RecordFile ----

int RecordFile::open(FileSystem& fs, const std::string& name, int recordLength, OpenMode mode) {
  fs_ = &fs;
  file_.reset();
  length_ = recordLength;
  if (recordLength <= 0 || mode == OpenMode::Append)
    return reportShort(fs, "open", name, "not a record file mode or length");
  file_ = fs.open(name, mode);
  return file_ ? 0 : -1;
}

int RecordFile::readRecord(int64_t k, uint8_t* out) {
  if (!file_) return notOpen(fs_, "read");
  if (k < 1) return reportShort(*fs_, "read", file_->name(), "record number " + std::to_string(k) + " out of range");
  const size_t length = static_cast<size_t>(length_);
  size_t got = 0;
  if (file_->readAt(static_cast<uint64_t>(k - 1) * length, out, length, &got) != 0) return -1;
  if (got < length)
    return reportShort(*fs_, "read", file_->name(),
                       "unexpected end of file (record " + std::to_string(k) + ")");
  return 0;
}

int RecordFile::writeRecord(int64_t k, const uint8_t* data) {
  if (!file_) return notOpen(fs_, "write");
  if (k < 1) return reportShort(*fs_, "write", file_->name(), "record number " + std::to_string(k) + " out of range");
  return file_->writeAt(static_cast<uint64_t>(k - 1) * static_cast<uint64_t>(length_), data,
                        static_cast<size_t>(length_));
}

int RecordFile::recordCount(int64_t* count) {
  if (!file_) return notOpen(fs_, "size");
  uint64_t bytes = 0;
  if (file_->size(&bytes) != 0) return -1;
  *count = static_cast<int64_t>(bytes / static_cast<uint64_t>(length_));
  return 0;
}

int RecordFile::sync() {
  if (!file_) return notOpen(fs_, "sync");
  return file_->sync();
}

int RecordFile::close() {
  if (!file_) return notOpen(fs_, "close");
  std::unique_ptr<FileHandle> file = std::move(file_);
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

int TextReader::close() {
  if (!file_) return notOpen(fs_, "close");
  std::unique_ptr<FileHandle> file = std::move(file_);
  buffer_.clear();
  bufferPos_ = 0;
  return file->close();
}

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
