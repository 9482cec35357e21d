// The files as they were before the first replacement KINLEX made in a
// directory, kept as NAME2.ORG, INDIV2.ORG and MARR2.ORG. The set is made
// once, by the first replacement in a directory that has none of the three:
// each database file is copied under a draft name (NAME2.ORT, ...), forced
// to disk, and the drafts are renamed into place as the first renames of
// the replacement, recorded in its journal, so the set is made whole or not
// at all. KINLEX never overwrites or deletes a set it made.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/formats.h"
#include "platform/file_system.h"
#include "rebuild/database_sets.h"
#include "rebuild/journal.h"

namespace kinlex {

struct OriginalNames {
  const char* current;  // NAME2.DAT
  const char* draft;    // NAME2.ORT: the copy while it is made
  const char* kept;     // NAME2.ORG
};

constexpr std::array<OriginalNames, 3> kOriginalNames = {{
    {kNameFile, "NAME2.ORT", "NAME2.ORG"},
    {kIndividualFile, "INDIV2.ORT", "INDIV2.ORG"},
    {kMarriageFile, "MARR2.ORT", "MARR2.ORG"},
}};

enum class OriginalsPresence { None, Complete, Incomplete };
// Which of the three .ORG files the directory holds.
OriginalsPresence findOriginals(FileSystem& fs, const std::string& dataPath);

// Copies each database file under its draft name: the draft emptied or
// made, given the permissions and owner of the file, and filled, its
// writeback started as it fills; once all three are written, each is
// forced to disk and its length checked against the file's. The plan gets
// each copy's length and identity. 0, or -1 with *failure; drafts made so
// far are left to removeOriginalDrafts.
int writeOriginalDrafts(FileSystem& fs, const std::string& dataPath, ReplacementJournal* plan, FileError* failure);

// Deletes every draft there is that is a plain file of its own (a link
// under a draft's name is left). "" when all went, else the failures, one a
// line.
std::string removeOriginalDrafts(FileSystem& fs, const std::string& dataPath);

// Where one copy stands while a replacement that makes the set is under way:
//   Draft      only the draft name;
//   Kept       only the .ORG name;
//   BothNames  both names lead to one file: a rename made as a hard link
//              and an unlink stopped between the two (told by the file's
//              identity, never by its bytes);
//   Gone       neither name: an undo removed it;
//   Unknown    two different files, or an .ORG file that is not the copy
//              the journal records (a set that was there before);
//   Unreadable an identity could not be read (the reason in fs.lastError()).
enum class OriginalState { Draft, Kept, BothNames, Gone, Unknown, Unreadable };
OriginalState inspectOriginal(FileSystem& fs, const std::string& dataPath, const OriginalNames& names,
                              uint64_t device, uint64_t inode);

// Draft or BothNames to Kept: the draft renamed to .ORG (added to
// `renamed`), or its second name removed. 0, or -1 with *failure.
int keepOriginal(FileSystem& fs, const std::string& dataPath, const OriginalNames& names, OriginalState state,
                 std::vector<FileMove>* renamed, FileError* failure);
// Any state but Unknown to Gone, for a replacement that is undone: the copy
// it made goes under both names. 0, or -1 with *failure.
int dropOriginal(FileSystem& fs, const std::string& dataPath, const OriginalNames& names, OriginalState state,
                 FileError* failure);

}  // namespace kinlex
