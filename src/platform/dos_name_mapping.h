// Maps a file name in DOS form onto a host path. "\" and "/" both separate
// components; "C:" and a leading separator stand for the host root; other
// drives do not exist. Each component is looked up among the entries of its
// directory: the exact spelling wins, else the one entry that differs only
// in letter case, so "C:\PAF\DATA\NAME2.DAT" finds
// "<root>/PaF/Data/name2.dat"; several such entries and no exact one make
// the name ambiguous, and it maps to nothing. A component that does not
// exist keeps its spelling, so new files get the program's upper-case names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kinlex {

// A component that names several entries of its directory, each differing
// from it only in letter case, none spelled exactly as it is.
struct SpellingAmbiguity {
  std::string directory;                // the host directory searched
  std::string component;                // as given
  std::vector<std::string> candidates;  // the entries, sorted
};

// The host path, or nothing for an empty name, an absent drive or an
// ambiguous component (told in *ambiguity when given). A name that ends in a
// separator keeps a final "/" on the host path.
std::optional<std::string> mapDosName(const std::string& hostRoot, const std::string& name,
                                      SpellingAmbiguity* ambiguity = nullptr);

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
