// Maps a file name in DOS form onto a host path. "\" and "/" both separate
// components; "C:" and a leading separator stand for the host root; other
// drives do not exist. Each component is looked up case-insensitively among
// the entries of its directory, so "C:\PAF\DATA\NAME2.DAT" finds
// "<root>/PaF/Data/name2.dat"; a component that does not exist keeps its
// spelling, so new files get the program's upper-case names.
#pragma once

#include <optional>
#include <string>

namespace kinlex {

// The host path, or nothing for an empty name or an absent drive. A name
// that ends in a separator keeps a final "/" on the host path.
std::optional<std::string> mapDosName(const std::string& hostRoot, const std::string& name);

// True for "A:\"-like drive roots (three characters, the second ":") and
// for "\" or "/" alone.
bool isDriveRoot(const std::string& path);

// True when the name's drive is one the host has (no drive, or C:).
bool driveAnswers(const std::string& name);

}  // namespace kinlex
