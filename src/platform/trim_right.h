// A text without its trailing blanks; an all-blank text becomes empty.
#pragma once

#include <string>

namespace kinlex {

inline std::string trimRight(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace kinlex
