// The three database files as the replacement sees them: each with its new
// file (.NEW) and its previous copy (.OLD), where on disk a set stands, and
// the renames that take a set forward to the new file or back to the
// original.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "layout/formats.h"
#include "platform/file_system.h"

namespace kinlex {

struct DatabaseSet {
  const char* current;   // NAME2.DAT
  const char* fresh;     // NAME2.NEW
  const char* previous;  // NAME2.OLD
};

constexpr std::array<DatabaseSet, 3> kDatabaseSets = {{
    {kNameFile, kNewNameFile, kOldNameFile},
    {kIndividualFile, kNewIndividualFile, kOldIndividualFile},
    {kMarriageFile, kNewMarriageFile, kOldMarriageFile},
}};

// Where a set stands during a replacement:
//   Untouched  .DAT is the original, .NEW the new file (an .OLD is the
//              previous generation's);
//   Half       .DAT renamed to .OLD, .NEW still waiting;
//   Done       .NEW renamed to .DAT, the original is .OLD;
//   BothNames  Done, with .NEW still a second name of the new .DAT: a
//              rename made as a hard link and an unlink (on file systems
//              without an atomic no-replace rename) stopped between the two;
//              told apart from Untouched by .DAT and .NEW being one file
//              (one device and inode) while an .OLD is there, never by
//              their bytes (a run that changes only letter case writes
//              .NEW files equal to the .DAT files);
//   Unknown    any other combination (not made by the replacement);
//   Unreadable the identity of .DAT or .NEW could not be read (the reason
//              in fs.lastError()).
enum class SetState { Untouched, Half, Done, BothNames, Unknown, Unreadable };

SetState inspectSet(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set);
// "NAME2.DAT present, NAME2.NEW missing, NAME2.OLD present"
std::string describeSetFiles(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set);

struct FileMove {
  std::string from;
  std::string to;
};

// Takes a set from `state` to Done: the previous generation's .OLD is
// deleted, .DAT becomes .OLD and .NEW becomes .DAT (from BothNames only the
// name .NEW goes). Every rename made is added to `renamed`. Stops at the
// first failure: -1 with *failure.
int completeSet(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set, SetState state,
                std::vector<FileMove>* renamed, FileError* failure);
// Takes a set from `state` back to Untouched (the original as .DAT, the new
// file as .NEW). -1 with *failure at the first failed rename. Not for
// BothNames, where .DAT may be the original as well as the new file.
int undoSet(FileSystem& fs, const std::string& dataPath, const DatabaseSet& set, SetState state,
            FileError* failure);
// Reverses the renames, the last first. -1 with *failure at the first
// failed one (the rest are left as they are).
int undoRenames(FileSystem& fs, const std::vector<FileMove>& renamed, FileError* failure);

}  // namespace kinlex
