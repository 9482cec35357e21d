// Maps a file name in DOS form onto a host path. "\" and "/" both separate
// components; "C:" and a leading separator stand for the host root; other
// drives do not exist. Each component is looked up among the entries of its
// directory: the exact spelling wins, else the one entry that differs only
// in letter case, so "C:\PAF\DATA\NAME2.DAT" finds
// "<root>/PaF/Data/name2.dat"; several such entries and no exact one make
// the name ambiguous, and it maps to nothing. A component that does not
// exist keeps its spelling, so new files get the program's upper-case names.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kinlex {

// A component that names several entries of its directory, each differing
// from it only in letter case, none spelled exactly as it is.
struct SpellingAmbiguity {
  std::string directory;                // the host directory searched
  std::string component;                // as given
  std::vector<std::string> candidates;  // the entries, sorted
};

// The entries of host directories read by earlier lookups, kept so that a
// later lookup in the same directory costs one stat of it instead of a
// reading. A listing answers only while the path still names the directory
// it was read from (device and inode) and that directory's change time is
// the one it had when read: any entry made, removed or renamed in it since
// sets a later change time. A listing is kept only when its directory had
// not changed for longer than its file system's timestamps can blur
// (settledNanoseconds, or three seconds where the change time has whole
// seconds only), and only on local file systems whose change times come
// from this machine's clock.
class DirectoryListings {
 public:
  explicit DirectoryListings(int64_t settledNanoseconds = 50'000'000) : settledNanoseconds_(settledNanoseconds) {}

  // The kept listing of host directory `dir` ("" for the working
  // directory) when it is still valid (one stat of the directory, no
  // reading), else nothing.
  const std::vector<std::string>* kept(const std::string& dir);

  // The names in `dir` read now (and kept when it qualifies); nothing when
  // it cannot be read.
  const std::vector<std::string>* read(const std::string& dir);

  // How many times a directory was read (for tests of the keeping).
  uint64_t reads() const { return reads_; }

 private:
  struct Listing {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t changeNanoseconds = 0;
    std::vector<std::string> names;
  };
  std::unordered_map<std::string, Listing> listings_;
  std::vector<std::string> scratch_;  // a listing read but not kept
  int64_t settledNanoseconds_;
  uint64_t reads_ = 0;
};

// What a mapping learnt of the entry itself: when the name was found
// spelled as on the host, its status as lstat gave it then.
struct MappedStatus {
  bool known = false;
  struct stat status {};
};

// The host path, or nothing for an empty name, an absent drive or an
// ambiguous component (told in *ambiguity when given). A name that ends in a
// separator keeps a final "/" on the host path. With `listings`, the
// directories' kept listings answer where they are still valid, with the
// same result as reading them.
std::optional<std::string> mapDosName(const std::string& hostRoot, const std::string& name,
                                      SpellingAmbiguity* ambiguity = nullptr, DirectoryListings* listings = nullptr,
                                      MappedStatus* entry = nullptr);

// A directory named on a tool's command line, found the way the program
// finds one: as given when a directory of that exact name exists, else with
// each part looked up as mapDosName does, so that the upper-cased path the
// closing screen shows names the same directory. Nothing when a part is
// ambiguous (told in *ambiguity); a path that does not exist comes back as
// given.
std::optional<std::string> findToolDirectory(const std::string& given, SpellingAmbiguity* ambiguity);

// "In /home/ann/trees several names differ from DATA only in letter case,
// and none is spelled exactly so: Data, data."
std::string describeAmbiguity(const SpellingAmbiguity& ambiguity);

// True for "A:\"-like drive roots (three characters, the second ":") and
// for "\" or "/" alone.
bool isDriveRoot(const std::string& path);

// True when the name's drive is one the host has (no drive, or C:).
bool driveAnswers(const std::string& name);

}  // namespace kinlex
