// The findings of an integrity check: what was found, how serious it is and
// which record it concerns, with the sentences printed for the user.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kinlex::dbtools {

enum class Severity { note, warning, error, unreadable };

enum class FindingKind {
  unreadableFile,       // missing, not a regular file, or failing to read
  missingHeader,        // shorter than the 21 bytes that hold the count
  shortFile,            // fewer records than the header states
  surplusRecords,       // less than one record's bytes behind the records the header states
  recordsBehindCount,   // whole records behind the count the header states, which a rebuild drops
  countTooLarge,        // more names than 16-bit name numbers address
  referenceOutOfRange,  // a live record names a number above the name count
  rootMissing,          // no record holds the root name "Name"
  rootElsewhere,        // the root name is not name number 1 (record 2)
  linkOutOfRange,       // a tree link above the names present
  cycle,                // a link leads back to a record above it in the tree
  reachedTwice,         // a record reached by two links
  unreachable,          // a record the walk from the root never reaches
  outOfOrder,           // the in-order walk is not ascending
  unusedName,           // a name no live individual or marriage uses
};
constexpr int kFindingKinds = 15;

Severity severityOf(FindingKind kind);

struct Finding {
  FindingKind kind;
  std::string file;  // NAME2.DAT, INDIV2.DAT or MARR2.DAT
  int64_t record;    // record number in that file (the header is record 1), 0 for the file as a whole
  std::string text;  // a plain sentence
};

// Only the first kShownPerKind findings of each kind are kept with their
// text; the rest are counted, so a badly damaged database of many records
// does not flood the report or the memory.
constexpr int kShownPerKind = 20;

struct CheckReport {
  std::vector<Finding> findings;
  std::array<int64_t, kFindingKinds> counts{};
  std::string summary;  // the counts of the three headers, when they could be read
};

void addFinding(CheckReport& report, FindingKind kind, const std::string& file, int64_t record,
                std::string text);
int64_t findingCount(const CheckReport& report, FindingKind kind);
int64_t severityCount(const CheckReport& report, Severity severity);

// 0 sound (notes and warnings allowed), 1 errors, 2 a file could not be read.
int exitStatus(const CheckReport& report);

// The findings, a line for the ones left out of each kind, and the verdict.
void printReport(const CheckReport& report, const std::string& directory, std::FILE* out);

// A name text for a sentence: in double quotes, bytes outside printable
// ASCII as \xNN.
std::string quotedName(const std::string& text);

}  // namespace kinlex::dbtools
