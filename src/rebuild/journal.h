// The replacement journal KINLEX.JNL: written to the database directory, and
// made durable, before the first database file is renamed, and deleted when
// the replacement is complete. Its presence at start-up tells that a
// replacement was interrupted; it holds the length each new file must have.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kinlex {

constexpr const char* kJournalFile = "KINLEX.JNL";
// The journal is written under this name first and renamed when complete,
// so KINLEX.JNL is either absent or whole.
constexpr const char* kJournalDraftFile = "KINLEX.JNT";

// The three files in the order they are replaced.
enum DatabaseFileIndex { kNameSet = 0, kIndividualSet = 1, kMarriageSet = 2 };
constexpr int kDatabaseSetCount = 3;

struct ReplacementJournal {
  // Bytes of NAME2.NEW, INDIV2.NEW and MARR2.NEW as written and checked.
  std::array<int64_t, kDatabaseSetCount> newFileSizes{};
  // Whether the replacement also makes the set of first originals
  // (NAME2.ORG, ...) from its drafts; the bytes of each copy, and which file
  // it is (device and inode), so that an undo removes only the copies this
  // replacement made and never a set that was there before.
  bool makesOriginals = false;
  std::array<int64_t, kDatabaseSetCount> originalSizes{};
  std::array<uint64_t, kDatabaseSetCount> originalDevices{};
  std::array<uint64_t, kDatabaseSetCount> originalInodes{};
};

// FNV-1a over the lines before a journal's check line: a torn or altered
// journal does not pass.
uint32_t journalChecksum(const std::string& text);
// Journals longer than this are damaged.
constexpr uint64_t kLongestJournal = 4096;

std::string encodeJournal(const ReplacementJournal& journal);
// False when the text is not a whole, undamaged journal.
bool decodeJournal(const std::string& text, ReplacementJournal* journal);

// Writes the draft, forces it to disk, renames it to KINLEX.JNL and forces
// the directory. 0, or -1 with fs.lastError().
int writeJournal(FileSystem& fs, const std::string& dataPath, const ReplacementJournal& journal);
// The same for a journal's text, whatever it encodes.
int writeJournalText(FileSystem& fs, const std::string& dataPath, const std::string& text);

// The same in two steps, so that the draft can be forced to disk together
// with the files the journal speaks of (one commit of the file system's
// own journal for them all): the draft emptied or made, written, its
// writeback started and left open (nullptr with fs.lastError() on a
// failure); then, once those files are forced, the draft forced and closed,
// renamed to KINLEX.JNL and the directory forced (0, or -1 with
// fs.lastError()).
std::unique_ptr<FileHandle> writeJournalDraft(FileSystem& fs, const std::string& dataPath, const std::string& text);
int putJournalInPlace(FileSystem& fs, const std::string& dataPath, std::unique_ptr<FileHandle> draft);

enum class JournalRead { Absent, Read, Unreadable, Damaged };
JournalRead readJournal(FileSystem& fs, const std::string& dataPath, ReplacementJournal* journal);
// The journal's text, undecoded: Read, Absent, Unreadable (also a link or
// anything but a plain file, the reason in lastError) or Damaged (too long,
// short).
JournalRead readJournalText(FileSystem& fs, const std::string& dataPath, std::string* text);
// The journal read and decoded by `decode` (false: Damaged).
template <typename Journal>
JournalRead readDecodedJournal(FileSystem& fs, const std::string& dataPath, Journal* journal,
                               bool (*decode)(const std::string&, Journal*)) {
  std::string text;
  const JournalRead read = readJournalText(fs, dataPath, &text);
  if (read != JournalRead::Read) return read;
  return decode(text, journal) ? JournalRead::Read : JournalRead::Damaged;
}

// Deletes KINLEX.JNL and forces the directory. 0, or -1 with fs.lastError().
int removeJournal(FileSystem& fs, const std::string& dataPath);

// Deletes the draft and KINLEX.JNL where they are and forces the directory;
// returns the failures as lines, each after a line break (empty: none).
std::string discardJournalFiles(FileSystem& fs, const std::string& dataPath);

}  // namespace kinlex
