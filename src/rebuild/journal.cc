/*
 * Turns the replacement journal into checked text and back, and moves journal text of either kind
 * between memory and disk. Writing goes through a draft that is forced to disk and only then
 * renamed, so the order of calls in putJournalInPlace is what keeps the journal whole. Reading
 * first gets the raw text and then hands it to a decoder, which refuses whatever the encoder would
 * not have written. The file functions do not look at what the text says, which lets the file
 * plans use them too.
 */
#include "rebuild/journal.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <sstream>

namespace kinlex {
namespace {

constexpr const char* kFirstLine = "KINLEX replacement journal 1";
// The order is that of DatabaseFileIndex, and decodeJournal expects the lines in it; after a
// change here a journal already on disk would no longer decode.
constexpr const char* kSetLabels[kDatabaseSetCount] = {"NAME2.NEW", "INDIV2.NEW", "MARR2.NEW"};
// Lines only a replacement that makes the first originals has.
constexpr const char* kOriginalLabels[kDatabaseSetCount] = {"NAME2.ORG", "INDIV2.ORG", "MARR2.ORG"};

bool parseSize(const std::string& text, int64_t* value) {
  // Fifteen digits cannot overflow 64 bits, so the loop needs no check of its own. A sign or a
  // blank is refused as a character that is no digit.
  if (text.empty() || text.size() > 15) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// A device or inode number: up to 20 digits, within 64 bits.
bool parseIdentity(const std::string& text, uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as an unsigned overflow would wrap unnoticed. With v at
    // 1844674407370955161 a further 5 gives exactly UINT64_MAX and passes, while a 6 is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

}  // namespace

uint32_t journalChecksum(const std::string& text) {
  uint32_t hash = 2166136261u;
  // Read as unsigned char, so that bytes above 127 give the same sum whether or not plain char is
  // signed. The multiplication wraps at 32 bits, as the hash intends.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::string encodeJournal(const ReplacementJournal& journal) {
  std::string body = std::string(kFirstLine) + "\n";
  for (int i = 0; i < kDatabaseSetCount; ++i)
    body += std::string(kSetLabels[i]) + " " + std::to_string(journal.newFileSizes[i]) + "\n";
  // No flag is written for makesOriginals: decodeJournal sets it when it finds these lines.
  if (journal.makesOriginals)
    for (int i = 0; i < kDatabaseSetCount; ++i)
      body += std::string(kOriginalLabels[i]) + " " + std::to_string(journal.originalSizes[i]) + " " +
              std::to_string(journal.originalDevices[i]) + " " + std::to_string(journal.originalInodes[i]) + "\n";
  return body + "CHECK " + std::to_string(journalChecksum(body)) + "\n";
}

bool decodeJournal(const std::string& text, ReplacementJournal* journal) {
  const size_t checkAt = text.rfind("CHECK ");
  if (checkAt == std::string::npos || text.empty() || text.back() != '\n') return false;
  const std::string body = text.substr(0, checkAt);
  // Skips the six characters of the label and leaves out the final line break: for "CHECK 123" and
  // its break, 10 characters in all, the length is 10 - 7 = 3.
  const std::string checkValue = text.substr(checkAt + 6, text.size() - checkAt - 7);
  if (checkValue != std::to_string(journalChecksum(body))) return false;

  std::istringstream lines(body);
  std::string line;
  if (!std::getline(lines, line) || line != kFirstLine) return false;
  ReplacementJournal parsed;
  for (int i = 0; i < kDatabaseSetCount; ++i) {
    if (!std::getline(lines, line)) return false;
    const std::string label = std::string(kSetLabels[i]) + " ";
    if (line.compare(0, label.size(), label) != 0) return false;
    if (!parseSize(line.substr(label.size()), &parsed.newFileSizes[i])) return false;
  }
  // The lines of the originals come all together or not at all. The text may end before the first
  // of them, but ending after one or two means it is incomplete.
  for (int i = 0; i < kDatabaseSetCount; ++i) {
    if (!std::getline(lines, line)) {
      if (i == 0) break;  // a journal without the originals
      return false;
    }
    const std::string label = std::string(kOriginalLabels[i]) + " ";
    if (line.compare(0, label.size(), label) != 0) return false;
    std::istringstream fields(line.substr(label.size()));
    std::string size, device, inode, extra;
    if (!(fields >> size >> device >> inode) || (fields >> extra)) return false;
    // Reading by words skips any run of blanks, so the line is put together again from its parts
    // and compared with what was read.
    if (line != label + size + " " + device + " " + inode) return false;  // single blanks only
    if (!parseSize(size, &parsed.originalSizes[i]) || !parseIdentity(device, &parsed.originalDevices[i]) ||
        !parseIdentity(inode, &parsed.originalInodes[i]))
      return false;
    parsed.makesOriginals = true;
  }
  if (std::getline(lines, line)) return false;  // nothing else before the check line
  *journal = parsed;
  return true;
}

// The writeback is only started here. The text is not durable until putJournalInPlace has forced
// the returned handle, which has to stay open until then.
std::unique_ptr<FileHandle> writeJournalDraft(FileSystem& fs, const std::string& dataPath, const std::string& text) {
  std::unique_ptr<FileHandle> file = fs.open(dataPath + kJournalDraftFile, OpenMode::Truncate);
  if (!file || file->writeAt(0, text.data(), text.size()) != 0) return nullptr;
  file->startWriteback(0, text.size());
  return file;
}

// The contents are forced before the rename; otherwise a power failure could leave the journal's
// name on a file whose text never reached the disk. Forcing the directory then makes the new name
// itself last.
int putJournalInPlace(FileSystem& fs, const std::string& dataPath, std::unique_ptr<FileHandle> draft) {
  if (draft->sync() != 0 || draft->close() != 0) return -1;
  if (fs.renameFile(dataPath + kJournalDraftFile, dataPath + kJournalFile) != 0) return -1;
  return fs.syncDirectory(dataPath);
}

int writeJournalText(FileSystem& fs, const std::string& dataPath, const std::string& text) {
  std::unique_ptr<FileHandle> draft = writeJournalDraft(fs, dataPath, text);
  if (!draft) return -1;
  return putJournalInPlace(fs, dataPath, std::move(draft));
}

int writeJournal(FileSystem& fs, const std::string& dataPath, const ReplacementJournal& journal) {
  return writeJournalText(fs, dataPath, encodeJournal(journal));
}

// *text is to be used only when the result is Read; on other results it may be untouched or partly
// filled.
JournalRead readJournalText(FileSystem& fs, const std::string& dataPath, std::string* text) {
  const std::string name = dataPath + kJournalFile;
  // Opened without a look first: a link or anything but a plain file under
  // the journal's name is refused (Unreadable, the reason in lastError),
  // never taken for an absent journal.
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::ReadOwn);
  if (!file) return fs.lastError().code == ENOENT ? JournalRead::Absent : JournalRead::Unreadable;
  uint64_t bytes = 0;
  if (file->size(&bytes) != 0) return JournalRead::Unreadable;
  // Checked before the memory is taken, so a huge file under this name costs nothing. Exactly 4096
  // bytes still pass.
  if (bytes > kLongestJournal) return JournalRead::Damaged;
  text->assign(static_cast<size_t>(bytes), '\0');
  size_t got = 0;
  if (file->readAt(0, text->data(), text->size(), &got) != 0 || file->close() != 0) return JournalRead::Unreadable;
  // Fewer bytes than the size just asked for means the text is incomplete. An empty file counts as
  // Read here and is refused by the decoders, which find no check line.
  return got == text->size() ? JournalRead::Read : JournalRead::Damaged;
}

JournalRead readJournal(FileSystem& fs, const std::string& dataPath, ReplacementJournal* journal) {
  return readDecodedJournal(fs, dataPath, journal, decodeJournal);
}

int removeJournal(FileSystem& fs, const std::string& dataPath) {
  if (fs.deleteFile(dataPath + kJournalFile) != 0) return -1;
  // Without this the deleted journal could be back after a power failure and report an interrupted
  // replacement.
  return fs.syncDirectory(dataPath);
}

std::string discardJournalFiles(FileSystem& fs, const std::string& dataPath) {
  std::string trouble;
  // A failure does not end the loop: the other file is still tried and the directory still forced,
  // with each reason added to the result. A file that is not there is no failure.
  for (const char* name : {kJournalDraftFile, kJournalFile}) {
    const std::string path = dataPath + name;
    if (fs.fileExists(path) && fs.deleteFile(path) != 0) trouble += "\n" + fs.lastError().describe();
  }
  if (fs.syncDirectory(dataPath) != 0) trouble += "\n" + fs.lastError().describe();
  return trouble;
}

}  // namespace kinlex
