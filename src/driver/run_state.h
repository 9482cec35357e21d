// The records that the phases share for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/files.h"
#include "screen/window.h"
#include "table/name_entry.h"
#include "table/virtual_array.h"

namespace kinlex {

struct CapitalizationRules {
  bool alwaysCapitalizeFirst = false;
  bool capitalizeAfterMc = false;
  bool capitalizeAfterMac = false;
};

struct ColourPair {
  int16_t foreground = 7;
  int16_t background = 0;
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
  int32_t replaced = 0;
  int32_t deleted = 0;
  int32_t droppedUnused = 0;
  int32_t merged = 0;  // identical to an earlier name and merged into it
};

// An entry whose text is byte-identical to an earlier entry's: the rebuild
// treats it as replaced by that one.
struct NameMerge {
  int32_t merged = 0;
  int32_t kept = 0;
};

struct RunState {
  FileSystem* files = nullptr;        // every file access goes through it
  std::string dataPath;               // ends in "\" once checked
  std::string commandTail;            // leading blanks removed, a-z upper-cased
  bool commandTailUsable = true;      // false after a command-line directory failed a check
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
  RunSummary summary;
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
