#include "platform/dos_name_mapping.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/cp437.h"

namespace kinlex {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(const std::string& name) {
  const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  return name.size() >= 2 && name[1] == ':' &&
         ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
}

// Only a-z and A-Z change case; other bytes compare as they are.
char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  return true;
}

bool hasHighBytes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string join(const std::string& dir, const std::string& component) {
  if (dir.empty()) return component;
  if (dir.back() == '/') return dir + component;
  return dir + "/" + component;
}

// Whether the path leads to an entry spelled exactly as its last component
// is: it exists, and the same name in the other letter case does not lead
// to the same file. A directory that ignores letter case answers to any
// spelling; its entries are looked up by reading it, so that the spelling
// it holds is the one taken, and so is a name without a letter to tell by.
// *status (when given) gets the entry's lstat status.
bool existsAsSpelled(const std::string& path, struct stat* status = nullptr) {
  struct stat found {};
  if (::lstat(path.c_str(), &found) != 0) return false;
  if (status) *status = found;
  std::string swapped = path;
  size_t end = swapped.size();
  while (end > 1 && swapped[end - 1] == '/') --end;
  const size_t slash = swapped.rfind('/', end - 1);
  bool letter = false;
  for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < end; ++i) {
    char& c = swapped[i];
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      letter = true;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      letter = true;
    }
  }
  if (!letter) return false;
  struct stat other {};
  return ::lstat(swapped.c_str(), &other) != 0 || other.st_dev != found.st_dev || other.st_ino != found.st_ino;
}

// The names of directory `dir` ("" for the working directory), with its
// status as it was before the reading when `info` is given. *complete
// (when given) tells whether the reading got to the end without a failure.
bool readNames(const std::string& dir, std::vector<std::string>* names, struct stat* info, bool* complete = nullptr) {
  names->clear();
  if (complete) *complete = false;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return false;
  if (info && ::fstat(fd, info) != 0) {
    ::close(fd);
    return false;
  }
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 && complete) *complete = true;
    if (got <= 0) break;  // the end, or a failure: the names read so far
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      names->emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
  ::close(fd);
  return true;
}

// The entry among `names` that `component` names: the exact spelling when
// it is there, else the one entry that matches it case-insensitively, else
// the component as spelled. Several such entries and no exact one: nothing,
// with the entries in *candidates (sorted), since taking one of them would
// be a guess. A component typed at the keyboard holds bytes of the PC
// character set; host names are UTF-8, so such a component also matches the
// entry spelled with the same characters in UTF-8.
std::optional<std::string> chooseEntry(const std::vector<std::string>& names, const std::string& component,
                                       std::vector<std::string>* candidates) {
  const std::string asUtf8 = hasHighBytes(component) ? cp437ToUtf8(component) : std::string();
  std::vector<std::string> matches;
  std::vector<std::string> utf8Matches;
  bool utf8Exact = false;
  for (const std::string& entryName : names) {
    if (entryName == component) return component;
    if (!asUtf8.empty() && entryName == asUtf8) utf8Exact = true;
    if (sameIgnoringCase(entryName, component)) matches.push_back(entryName);
    if (!asUtf8.empty() && sameIgnoringCase(entryName, asUtf8)) utf8Matches.push_back(entryName);
  }
  if (matches.empty() && utf8Exact) return asUtf8;
  if (matches.empty()) matches.swap(utf8Matches);
  if (matches.empty()) return component;
  if (matches.size() == 1) return matches.front();
  std::sort(matches.begin(), matches.end());
  *candidates = matches;
  return std::nullopt;
}

// The entry of directory `dir` that `component` names (chooseEntry), from
// a kept listing of it when one is still valid. `notAsSpelled`: the path
// to the component was just found not to exist as spelled.
std::optional<std::string> findComponent(const std::string& dir, const std::string& component,
                                         std::vector<std::string>* candidates, DirectoryListings* listings,
                                         bool notAsSpelled) {
  if (listings)
    if (const std::vector<std::string>* names = listings->kept(dir)) return chooseEntry(*names, component, candidates);
  // The exact spelling wins whatever else the directory holds, so an entry
  // that answers to it needs no reading of the directory (which costs the
  // more, the larger the directory, on every name the program uses).
  if (!notAsSpelled && existsAsSpelled(join(dir, component))) return component;
  if (listings) {
    const std::vector<std::string>* names = listings->read(dir);
    return names ? chooseEntry(*names, component, candidates) : component;
  }
  std::vector<std::string> names;
  if (!readNames(dir, &names, nullptr)) return component;
  return chooseEntry(names, component, candidates);
}

int64_t nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// File systems on this machine's own disks and memory, whose change times
// come from this machine's clock as each change is made.
bool localFileSystem(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
      return true;
    default:
      return false;
  }
}

}  // namespace

const std::vector<std::string>* DirectoryListings::kept(const std::string& dir) {
  const auto found = listings_.find(dir);
  if (found == listings_.end()) return nullptr;
  struct stat now {};
  const Listing& listing = found->second;
  if (::stat(dir.empty() ? "." : dir.c_str(), &now) != 0 || static_cast<uint64_t>(now.st_dev) != listing.device ||
      static_cast<uint64_t>(now.st_ino) != listing.inode || nanoseconds(now.st_ctim) != listing.changeNanoseconds) {
    listings_.erase(found);
    return nullptr;
  }
  return &found->second.names;
}

const std::vector<std::string>* DirectoryListings::read(const std::string& dir) {
  listings_.erase(dir);
  // The clock before the directory's status: a change made after this
  // moment gets a change time at or after it.
  struct timespec before {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &before);
  struct stat info {};
  ++reads_;
  bool complete = false;
  if (!readNames(dir, &scratch_, &info, &complete)) return nullptr;
  const int64_t changed = nanoseconds(info.st_ctim);
  const int64_t blur = info.st_ctim.tv_nsec == 0 ? int64_t{3000000000} : settledNanoseconds_;
  struct statfs where {};
  if (!complete || changed + blur >= nanoseconds(before) || ::statfs(dir.empty() ? "." : dir.c_str(), &where) != 0 ||
      !localFileSystem(where.f_type))
    return &scratch_;
  Listing& listing = listings_[dir];
  listing.device = static_cast<uint64_t>(info.st_dev);
  listing.inode = static_cast<uint64_t>(info.st_ino);
  listing.changeNanoseconds = changed;
  listing.names.swap(scratch_);
  return &listing.names;
}

bool isDriveRoot(const std::string& path) {
  if (path.size() == 1) return isSeparator(path[0]);
  return path.size() == 3 && hasDrive(path);
}

bool driveAnswers(const std::string& name) {
  return !hasDrive(name) || foldCase(name[0]) == 'C';
}

namespace {

// The host path of a name that answers to the drive, each component looked
// up by findComponent, or (asSpelled) each taken as it is spelled.
// `wholeNotAsSpelled`: the whole path as spelled was just found not to
// exist so; when every component before the last is taken as spelled, the
// last one's own check would only repeat that.
std::optional<std::string> mapComponents(const std::string& hostRoot, const std::string& name, bool asSpelled,
                                         SpellingAmbiguity* ambiguity, DirectoryListings* listings,
                                         bool wholeNotAsSpelled = false) {
  size_t start = 0;
  std::string path;  // empty: the current working directory
  if (hasDrive(name)) {
    start = 2;
    path = hostRoot;
  } else if (isSeparator(name[0])) {
    path = hostRoot;
  }
  bool spelledSoFar = true;
  while (start < name.size()) {
    size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string component = name.substr(start, end - start);
    if (component == "..") {
      path = join(path.empty() ? std::string(".") : path, component);
    } else if (!component.empty() && component != ".") {
      std::vector<std::string> candidates;
      const bool known = wholeNotAsSpelled && spelledSoFar && end == name.size();
      const std::optional<std::string> found =
          asSpelled ? component : findComponent(path, component, &candidates, listings, known);
      if (!found) {
        if (ambiguity) *ambiguity = {path.empty() ? std::string(".") : path, component, candidates};
        return std::nullopt;
      }
      spelledSoFar = spelledSoFar && *found == component;
      path = join(path, *found);
    }
    start = end + 1;
  }
  if (path.empty()) return std::string(isSeparator(name.back()) ? "./" : ".");
  if (isSeparator(name.back()) && path.back() != '/') path.push_back('/');
  return path;
}

}  // namespace

std::optional<std::string> mapDosName(const std::string& hostRoot, const std::string& name,
                                      SpellingAmbiguity* ambiguity, DirectoryListings* listings,
                                      MappedStatus* entry) {
  if (entry) entry->known = false;
  if (name.empty() || !driveAnswers(name)) return std::nullopt;
  // When the path as spelled leads somewhere, every component of it is an
  // entry spelled exactly so, which is what the lookup of each would find.
  const std::optional<std::string> spelled = mapComponents(hostRoot, name, true, nullptr, nullptr);
  struct stat status {};
  if (spelled && existsAsSpelled(*spelled, &status)) {
    if (entry) *entry = MappedStatus{true, status};
    return spelled;
  }
  return mapComponents(hostRoot, name, false, ambiguity, listings, spelled.has_value());
}

std::optional<std::string> findToolDirectory(const std::string& given, SpellingAmbiguity* ambiguity) {
  struct stat info {};
  if (given.empty() || (::stat(given.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return given;
  SpellingAmbiguity found;
  const std::optional<std::string> mapped = mapDosName("/", given, &found);
  if (!found.candidates.empty()) {
    if (ambiguity) *ambiguity = found;
    return std::nullopt;
  }
  if (mapped && ::stat(mapped->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return mapped;
  return given;
}

std::string describeAmbiguity(const SpellingAmbiguity& ambiguity) {
  std::string names;
  for (const std::string& candidate : ambiguity.candidates) names += (names.empty() ? "" : ", ") + candidate;
  return "In " + ambiguity.directory + " several names differ from " + ambiguity.component +
         " only in letter case, and none is spelled exactly so: " + names + ".";
}

}  // namespace kinlex
