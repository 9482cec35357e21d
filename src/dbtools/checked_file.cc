/*
 * Measures a database file, compares its size with the count in its header, and later hands out
 * its records in blocks. examineFile comes first and fills a CheckedFile; openForItems and
 * readItems then use its path and layout with a stream that the caller owns. Faults go into the
 * shared CheckReport as findings, and the flags readable and hasCount tell how far the examination
 * got.
 */
#include "dbtools/checked_file.h"

#include <array>
#include <filesystem>

#include "layout/formats.h"

namespace kinlex::dbtools {

namespace fs = std::filesystem;

namespace {

constexpr int kHeaderCountBytes = 21;  // the bytes every reader takes the count from

void reportUnreadable(const CheckedFile& file, const std::string& why, CheckReport& report) {
  addFinding(report, FindingKind::unreadableFile, file.layout.name, 0,
             std::string(file.layout.name) + " " + why);
}

std::string items(int64_t count, const FileLayout& layout) {
  return std::to_string(count) + " " + (count == 1 ? layout.itemOne : layout.itemMany);
}

// Takes the header as one record, so count items need (count + 1) * length bytes. With 21-byte
// records, a count of 10 and 200 bytes, 231 are needed and (200 - 21) / 21 = 8 items are present.
// Item 8 is record 9, so record 10 is the first one missing, hence present + 2.
void compareSizeWithCount(CheckedFile& file, CheckReport& report) {
  const int64_t length = file.layout.recordLength;
  // Widened before the addition, so that neither the + 1 nor the product can overflow 32 bits.
  const int64_t needed = (static_cast<int64_t>(file.count) + 1) * length;
  const int64_t present = file.size >= length ? (file.size - length) / length : 0;
  // The smaller of stated and present, so a reader that stays within it neither passes the end of
  // the file nor takes up uncounted records.
  file.usableRecords = present < file.count ? present : file.count;
  const std::string name = file.layout.name;
  if (file.size < needed) {
    std::string text = name + " states " + items(file.count, file.layout) + " but is " +
                       std::to_string(file.size) + " bytes long, " + std::to_string(needed) + " are needed; ";
    if (file.size < length)
      text += "even its " + std::to_string(length) + "-byte header record is incomplete.";
    else
      text += "only " + std::to_string(present) + " whole records follow its header, so record " +
              std::to_string(present + 2) + " onward is missing.";
    addFinding(report, FindingKind::shortFile, name, present + 2, text);
  } else if (file.size > needed) {
    const int64_t surplus = file.size - needed;
    // Whole records there are items the header does not count: a rebuild
    // keeps only the counted ones, so they would be lost. A part of a record
    // is never an item.
    if (surplus >= length) {
      // A surplus of 50 bytes with 21-byte records is 2 whole records and 8 bytes more.
      const int64_t whole = surplus / length;
      std::string text = name + " holds " + items(whole, file.layout) + " behind the " +
                         items(file.count, file.layout) + " its header states, from record " +
                         std::to_string(file.count + 2) + " on";
      if (surplus % length != 0) text += ", and " + std::to_string(surplus % length) + " bytes more";
      text += "; a rebuild would drop them.";
      addFinding(report, FindingKind::recordsBehindCount, name, file.count + 2, text);
    } else {
      std::string text = name + " holds " + std::to_string(surplus) + " bytes (less than one record) behind the " +
                         items(file.count, file.layout) +
                         " its header states; the program neither reads nor copies them.";
      addFinding(report, FindingKind::surplusRecords, name, file.count + 2, text);
    }
  }
}

}  // namespace

// Each early return leaves hasCount false and both count and usableRecords at 0, so a file that
// failed here offers no items.
CheckedFile examineFile(const std::string& directory, const FileLayout& layout, CheckReport& report) {
  CheckedFile file;
  file.layout = layout;
  file.path = (fs::path(directory) / layout.name).string();
  std::error_code error;
  fs::file_status status = fs::status(file.path, error);
  // The type not_found is tested before the error code, because the library may set an error for a
  // missing file as well. Other errors, such as a directory that may not be searched, get their
  // own wording.
  if (!fs::exists(status)) {
    reportUnreadable(file, status.type() == fs::file_type::not_found || !error
                               ? "is missing."
                               : "cannot be examined: " + error.message() + ".",
                     report);
    return file;
  }
  if (!fs::is_regular_file(status)) {
    reportUnreadable(file, "is not a regular file.", report);
    return file;
  }
  // The size means nothing when error is set; it is used only after the test below, which covers
  // both the measuring and the opening.
  uintmax_t size = fs::file_size(file.path, error);
  std::ifstream in(file.path, std::ios::binary);
  if (error || !in) {
    reportUnreadable(file, "cannot be opened for reading.", report);
    return file;
  }
  file.readable = true;
  file.size = static_cast<int64_t>(size);
  if (file.size < kHeaderCountBytes) {
    addFinding(report, FindingKind::missingHeader, layout.name, 1,
               std::string(layout.name) + " is " + std::to_string(file.size) +
                   " bytes long, too short for the header record that states its count.");
    return file;
  }
  std::array<uint8_t, kHeaderCountBytes> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), kHeaderCountBytes)) {
    // Withdraws the flag set above: the file opened, but its first bytes could not be read.
    file.readable = false;
    reportUnreadable(file, "cannot be read: its header record fails.", report);
    return file;
  }
  file.hasCount = true;
  file.count = parseHeaderCount(header.data(), kHeaderCountBytes);
  compareSizeWithCount(file, report);
  return file;
}

bool openForItems(const CheckedFile& file, std::ifstream& in, CheckReport& report) {
  in.open(file.path, std::ios::binary);
  if (!in) {
    reportUnreadable(file, "cannot be opened for reading.", report);
    return false;
  }
  return true;
}

// Item 0 would be the header, so item k starts at byte k * length: with 21-byte records item 1
// starts at byte 21 and is record 2. The block succeeds or fails as a whole, so callers must not
// ask beyond usableRecords. On failure the message names the first record of the block, which need
// not be the one that failed.
int readItems(const CheckedFile& file, std::ifstream& in, int64_t first, int64_t count, uint8_t* out,
              CheckReport& report) {
  const int64_t length = file.layout.recordLength;
  in.seekg(first * length);
  if (!in || !in.read(reinterpret_cast<char*>(out), count * length)) {
    reportUnreadable(file, "cannot be read at record " + std::to_string(first + 1) + ".", report);
    return -1;
  }
  return 0;
}

}  // namespace kinlex::dbtools
