// A failure of the file layer, as the messages tell it.
#pragma once

#include <string>

namespace kinlex {

struct FileError {
  std::string operation;  // "open", "read", "write", "sync", "close", "delete", "rename", ...
  std::string name;       // the file's name as the program formed it
  std::string reason;     // the system's reason, e.g. "No space left on device"
  int code = 0;           // errno, or 0 for failures that are not the system's
  std::string newName;    // rename only: the target name
  // "Could not write C:\PAF\DATA\INDIV2.NEW: No space left on device";
  // a rename reads "Could not rename OLD to NEW: reason".
  std::string describe() const;
};

}  // namespace kinlex
