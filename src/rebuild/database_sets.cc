#include "rebuild/database_sets.h"

#include <cstring>
#include <memory>

namespace kinlex {
namespace {

int renameChecked(FileSystem& fs, const std::string& from, const std::string& to, FileError* failure) {
  if (fs.renameFile(from, to) == 0) return 0;
  *failure = fs.lastError();
  return -1;
}

enum class Comparison { Same, Different, Failed };

Comparison compareFiles(FileSystem& fs, const std::string& first, const std::string& second) {
  std::unique_ptr<FileHandle> a = fs.open(first, OpenMode::Read);
  std::unique_ptr<FileHandle> b = fs.open(second, OpenMode::Read);
  if (!a || !b) return Comparison::Failed;
  uint64_t sizeA = 0, sizeB = 0;
  if (a->size(&sizeA) != 0 || b->size(&sizeB) != 0) return Comparison::Failed;
  if (sizeA != sizeB) return Comparison::Different;
  std::vector<char> bufferA(1 << 16), bufferB(1 << 16);
  for (uint64_t offset = 0; offset < sizeA;) {
    size_t gotA = 0, gotB = 0;
    if (a->readAt(offset, bufferA.data(), bufferA.size(), &gotA) != 0 ||
        b->readAt(offset, bufferB.data(), bufferB.size(), &gotB) != 0 || gotA != gotB || gotA == 0)
      return Comparison::Failed;
    if (std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0) return Comparison::Different;
    offset += gotA;
  }
  return Comparison::Same;
}

}  // namespace

SetState inspectSet(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set) {
  const bool current = fs.fileExists(dataPath + set.current);
  const bool fresh = fs.fileExists(dataPath + set.fresh);
  const bool previous = fs.fileExists(dataPath + set.previous);
  if (current && fresh && previous) {
    switch (compareFiles(fs, dataPath + set.current, dataPath + set.fresh)) {
      case Comparison::Same:
        return SetState::BothNames;
      case Comparison::Different:
        return SetState::Untouched;
      case Comparison::Failed:
        return SetState::Unknown;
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
