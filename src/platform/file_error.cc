#include "platform/file_error.h"

namespace kinlex {
namespace {

// The verb of the message for each operation name of the file layer.
std::string verbFor(const std::string& operation) {
  if (operation == "append") return "write";
  if (operation == "size") return "find the size of";
  if (operation == "sync") return "write to disk";
  if (operation == "syncdir") return "write to disk the directory";
  if (operation == "fileinfo") return "examine";
  if (operation == "permissions") return "set the permissions of";
  if (operation == "lockstate") return "examine the lock of";
  return operation;
}

}  // namespace

std::string FileError::describe() const {
  std::string text = "Could not " + verbFor(operation) + " " + name;
  if (operation == "rename" && !newName.empty()) text += " to " + newName;
  if (!reason.empty()) text += ": " + reason;
  return text;
}

}  // namespace kinlex
