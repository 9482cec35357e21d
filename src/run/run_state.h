// The records that the phases share for the whole run.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/content_checksum.h"
#include "platform/directory_lock.h"
#include "platform/file_fingerprint.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "run/name_entry.h"
#include "run/text_list.h"
#include "screen/window.h"
#include "store/virtual_array.h"
#include "styling/capitalization_rules.h"

namespace kinlex {

struct ColourPair {
  int16_t foreground = kGrey;
  int16_t background = kBlack;
};

struct Palette {
  ColourPair screenColours;
  ColourPair warningColours;
  ColourPair listColours;
  ColourPair highlightColours;
  ColourPair dialogColours;
  ColourPair dialogFrameColours;
};

// What the run did, for the summary printed after the closing screen.
struct RunSummary {
  int32_t restyled = 0;  // kept names whose text is no longer the one NAME2.DAT held
  int32_t replaced = 0;
  int32_t deleted = 0;
  int32_t droppedUnused = 0;
  int32_t merged = 0;  // identical to an earlier name and merged into it
  // References in live records to a number above the name count (no name
  // the file holds), which the rewrite clears.
  int32_t clearedReferences = 0;
};

// An entry whose text is byte-identical to an earlier entry's: the rebuild
// treats it as replaced by that one.
struct NameMerge {
  int32_t merged = 0;
  int32_t kept = 0;
};

// The last answer of the search for identical names
// (editing/identical_names.h) with what it was worked out from: the count
// of changes of the array store, the table, the name count, the form of
// the change records and the records themselves. A search that finds all
// of these as they were takes the answer as it is, so the rebuild reuses
// what the browser's idle time found when nothing has changed since.
struct IdenticalNamesMemo {
  bool held = false;
  uint64_t storeChanges = 0;
  ArrayHandle table = 0;
  int32_t nameCount = 0;
  bool changesConverted = false;
  std::vector<uint32_t> changes;  // records 1..changeCount as read: oldRef, then newRef << 16
  std::vector<NameMerge> merges;
};

// One name that the rebuild replaced or deleted, for the record of the run.
struct NameEdit {
  std::string text;     // as the browser showed it, trailing blanks cut
  int32_t count = 0;    // its uses
  std::string newText;  // a replacement: the name that replaces it
};

// What the run did to single names, for the record of the run in
// KINLEX.LOG; filled by the phases that learn each fact.
struct EditRecord {
  // A fingerprint of name k's 16-character text as NAME2.DAT held it
  // (nameTextFingerprint), at index k: the loading fills it; empty when the
  // table was made otherwise. Eight bytes a name instead of the sixteen of
  // the text, for a count of the names restyled.
  std::vector<uint64_t> loadedNameFingerprints;
  std::vector<std::string> spellingsAdded;  // lines added to the dictionary
  std::vector<NameEdit> replacements;       // in file order
  std::vector<NameEdit> deletions;          // in file order
  std::vector<NameEdit> identicalMerges;    // merged name -> the identical one kept, by the merged one's number
  TextList droppedUnused;                   // in file order
};

// The set of first originals (NAME2.ORG, ...) as the replacement left it.
enum class FirstOriginals {
  Unknown,     // no replacement yet
  Made,        // this run's replacement made it from the files it started from
  Kept,        // an earlier replacement made it; it stays as it is
  Incomplete,  // some of the three are there: left as they are, none made
};

// The making of the copies on the file-work thread (rebuild/originals_beside.cc).
struct OriginalsBeside;
// A look at the loaded files on the file-work thread (database/loaded_files.cc).
struct LoadedFilesLook;

// The copies for the .ORG set (NAME2.ORT, INDIV2.ORT, MARR2.ORT) made ahead
// of the replacement (rebuild/originals_ahead.h): from the loading on, on
// the file-work thread, or else in the name browser's idle time, a piece
// at a time. Where the making stands, and what each copy was when it was
// finished, for the replacement that takes them instead of copying the
// files again.
struct OriginalsAhead {
  enum class Stage {
    NotBegun,
    Copying,  // file `file` is being copied, `offset` bytes so far
    Syncing,  // all three written; copy `file` is the next forced to disk
    Ready,    // all three whole, checked against the loading and on the disk
    None,     // not made here: not needed, given up, or taken by the replacement
    Beside,   // being made on the file-work thread, in `beside`'s own record
  };
  Stage stage = Stage::NotBegun;
  // While Beside: the making, which the program's thread leaves alone
  // until it has waited for it and taken its record back.
  std::shared_ptr<OriginalsBeside> beside;
  bool begun = false;  // a copy may have been made under a draft name
  size_t file = 0;
  uint64_t offset = 0;
  uint64_t handedOn = 0;  // the bytes of the copy before it are being written to the disk
  std::unique_ptr<FileHandle> source;
  std::array<std::unique_ptr<FileHandle>, 3> drafts;
  ContentChecksum checksum;  // of the bytes copied of file `file`
  std::vector<char> buffer;
  // Of each database file as its permissions were given to the copy, and of
  // each copy once it was forced to disk.
  std::array<FileInfo, 3> sources{};
  std::array<FileInfo, 3> made{};
};

struct RunState {
  FileSystem* files = nullptr;        // every file access goes through it
  // Makes a file system of its own over the same files, for file work on
  // another thread (the copies for the .ORG set); empty where there is
  // none to be had, as in the tests of the run's own file calls, and that
  // work is then done on the program's thread.
  std::function<std::unique_ptr<FileSystem>()> filesBeside;
  std::string dataPath;               // ends in "\" once checked
  DirectoryLock directoryLock;        // held on dataPath from its choice to the end of the program
  std::string commandTail;            // leading blanks removed, a-z upper-cased
  std::string commandTailAsTyped;     // leading blanks removed, letter case kept: what the files are found by
  std::string dataPathShown;          // dataPath as the screens show it (a command-line one upper-cased)
  bool commandTailUsable = true;      // false after a command-line directory failed a check
  // NAME2.DAT, INDIV2.DAT and MARR2.DAT as they were loaded, in that order.
  std::array<FileFingerprint, 3> loadedFiles;
  CapitalizationRules rules;
  int32_t nameCount = 0;
  ArrayHandle tableHandle = 0;
  int32_t individualCount = 0;
  int32_t marriageCount = 0;
  int32_t changeCount = 0;
  int32_t keptNameCount = 0;
  std::string phaseMessage;
  StandardWindow messageWindow;
  StandardWindow noticeWindow;
  StandardWindow menuWindow;
  Palette palette;
  RecordFile changeList;              // CHANGES.LST, open from the browser to the new order
  bool changesConverted = false;      // the change records hold old numbers, no longer table indices
  std::vector<NameMerge> identicalMerges;  // by old number; found when the table leaves the browser's order
  IdenticalNamesMemo identicalNamesMemo;
  RunSummary summary;
  FirstOriginals firstOriginals = FirstOriginals::Unknown;
  std::vector<std::string> newFilesBegun;  // the .NEW files this run has emptied and begun to write
  EditRecord edits;
  // The summary's pieces telling that KINLEX.LOG could not be added to; empty when it was.
  std::vector<std::string> logFailure;
  // Work the name browser does in its idle time once its own is done,
  // filled in by the driver: called with the time it may take, true while
  // it has more to do. Empty for none.
  std::function<bool(std::chrono::steady_clock::duration)> idleWork;
  OriginalsAhead originalsAhead;
  // A look at the loaded files begun beside the run and not yet ended
  // (database/loaded_files.h).
  std::shared_ptr<LoadedFilesLook> lookBeside;
};

// The one record through which every phase fetches and stores name entries,
// and the one request record of the array store.
extern NameEntry workEntry;
extern ArrayRequest arrayRequest;

// Fills the three standard windows, the palette's warning colours and the
// first phase message; everything else at its start value.
void initRunState(RunState& state);
// Left column of the message window for a message: centred on column 40.
int messageWindowLeft(const std::string& message);
// Sets the palette entries other than warningColours (after F1).
void setRunPalette(RunState& state);

}  // namespace kinlex
