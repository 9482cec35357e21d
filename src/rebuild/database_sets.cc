#include "rebuild/database_sets.h"


namespace kinlex {
namespace {

int renameChecked(FileSystem& fs, const std::string& from, const std::string& to, FileError* failure) {
  if (fs.renameFile(from, to) == 0) return 0;
  *failure = fs.lastError();
  return -1;
}

// Whether two names lead to one file (a rename made as a hard link and an
// unlink that stopped between the two), told by the file's identity and
// never by its bytes: a run that changes only the letter case of names
// writes new files byte for byte the same as the ones they replace.
enum class Identity { Same, Different, Failed };

Identity compareIdentity(FileSystem& fs, const std::string& first, const std::string& second) {
  FileInfo a, b;
  if (fs.fileInfo(first, &a) != 0 || fs.fileInfo(second, &b) != 0) return Identity::Failed;
  return a.device == b.device && a.inode == b.inode ? Identity::Same : Identity::Different;
}

}  // namespace

SetState inspectSet(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set) {
  const bool current = fs.fileExists(dataPath + set.current);
  const bool fresh = fs.fileExists(dataPath + set.fresh);
  const bool previous = fs.fileExists(dataPath + set.previous);
  if (current && fresh && previous) {
    switch (compareIdentity(fs, dataPath + set.current, dataPath + set.fresh)) {
      case Identity::Same:
        return SetState::BothNames;
      case Identity::Different:
        return SetState::Untouched;
      case Identity::Failed:
        return SetState::Unreadable;
    }
  }
  if (current && fresh) return SetState::Untouched;
  if (!current && fresh && previous) return SetState::Half;
  if (current && !fresh && previous) return SetState::Done;
  return SetState::Unknown;
}

std::string describeSetFiles(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set) {
  std::string text;
  for (const char* name : {set.current, set.fresh, set.previous}) {
    if (!text.empty()) text += ", ";
    text += std::string(name) + (fs.fileExists(dataPath + name) ? " present" : " missing");
  }
  return text;
}

int completeSet(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set, SetState state,
                std::vector<FileMove>* renamed, FileError* failure) {
  const std::string current = dataPath + set.current;
  const std::string fresh = dataPath + set.fresh;
  const std::string previous = dataPath + set.previous;
  if (state == SetState::BothNames) {
    if (fs.deleteFile(fresh) == 0) return 0;
    *failure = fs.lastError();
    return -1;
  }
  if (state == SetState::Untouched) {
    // One generation of previous files is kept: the older one goes.
    if (fs.fileExists(previous) && fs.deleteFile(previous) != 0) {
      *failure = fs.lastError();
      return -1;
    }
    if (renameChecked(fs, current, previous, failure) != 0) return -1;
    renamed->push_back({current, previous});
    state = SetState::Half;
  }
  if (state == SetState::Half) {
    if (renameChecked(fs, fresh, current, failure) != 0) return -1;
    renamed->push_back({fresh, current});
  }
  return 0;
}

int undoSet(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set, SetState state,
            FileError* failure) {
  const std::string current = dataPath + set.current;
  const std::string fresh = dataPath + set.fresh;
  const std::string previous = dataPath + set.previous;
  if (state == SetState::Done) {
    if (renameChecked(fs, current, fresh, failure) != 0) return -1;
    state = SetState::Half;
  }
  if (state == SetState::Half) return renameChecked(fs, previous, current, failure);
  return 0;
}

int undoRenames(FileSystem& fs, const std::vector<FileMove>& renamed, FileError* failure) {
  for (auto move = renamed.rbegin(); move != renamed.rend(); ++move)
    if (renameChecked(fs, move->to, move->from, failure) != 0) return -1;
  return 0;
}

}  // namespace kinlex
