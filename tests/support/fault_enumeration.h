// The calls of a logged run (FaultyFileSystem::log) turned into faults, one
// for each call that can report a failure, so that a test fails every such
// call in turn.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/faulty_file_system.h"

namespace kinlex::testing {

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::string upperCased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Each logged call "operation name" (a rename logs "old new") that can
// report a failure, as the fault that makes exactly that call fail. The
// fault names the file by its own name (every trial has a directory of its
// own), the old one for a rename; its occurrence counts the calls that name
// matches, as the fault does.
inline std::vector<std::pair<Fault, std::string>> faultForEachCall(const std::vector<std::string>& log) {
  static const std::vector<std::string> failing = {"open",  "read",   "write",  "append",  "size",     "sync",
                                                   "close", "delete", "rename", "syncdir", "fileinfo", "permissions"};
  std::vector<std::pair<Fault, std::string>> faults;
  for (size_t i = 0; i < log.size(); ++i) {
    const size_t blank = log[i].find(' ');
    const std::string operation = log[i].substr(0, blank);
    if (std::find(failing.begin(), failing.end(), operation) == failing.end()) continue;
    std::string key = blank == std::string::npos ? "" : log[i].substr(blank + 1);
    key = key.substr(0, key.find(' '));
    const size_t separator = key.find_last_of("\\/");
    if (separator != std::string::npos) key.erase(0, separator + 1);
    int occurrence = 0;
    for (size_t j = 0; j <= i; ++j)
      if (log[j].compare(0, operation.size() + 1, operation + " ") == 0 &&
          contains(upperCased(log[j].substr(operation.size() + 1)), upperCased(key)))
        ++occurrence;
    faults.push_back({{operation, key, occurrence, EIO}, log[i]});
  }
  return faults;
}

}  // namespace kinlex::testing
