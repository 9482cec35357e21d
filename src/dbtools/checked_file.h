// One database file as the integrity check sees it: whether it can be
// read, the count its header states and how many records it really holds.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "dbtools/check_report.h"

namespace kinlex::dbtools {

struct FileLayout {
  const char* name;        // NAME2.DAT, INDIV2.DAT, MARR2.DAT
  int recordLength;        // 21, 92, 28
  const char* itemOne;     // "name", "individual", "marriage"
  const char* itemMany;    // "names", ...
};

struct CheckedFile {
  FileLayout layout{};
  std::string path;
  bool readable = false;       // opened and measured
  bool hasCount = false;       // the 21 header bytes are there
  int32_t count = 0;           // the count of the header
  int64_t size = 0;
  int64_t usableRecords = 0;   // items that are both stated and present
};

// Opens and measures the file and reads its header count. Reports a file
// that is missing or unreadable, one too short for its header, one shorter
// than its header states (error) and one longer (warning).
CheckedFile examineFile(const std::string& directory, const FileLayout& layout, CheckReport& report);

// Reads the items first..first+count-1 (item k is record k + 1) into out,
// which must hold count records. 0, or -1 after reporting the file as
// unreadable.
int readItems(const CheckedFile& file, std::ifstream& in, int64_t first, int64_t count, uint8_t* out,
              CheckReport& report);

// Opens the file for readItems; false after reporting it as unreadable.
bool openForItems(const CheckedFile& file, std::ifstream& in, CheckReport& report);

}  // namespace kinlex::dbtools
