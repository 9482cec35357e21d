/*
 * Collects what a check finds, turns it into printed lines and derives the exit status. Findings
 * arrive through addFinding, which counts each one by kind but stores the text of the first few
 * only. Everything that judges the database (severityCount, exitStatus, the verdict of
 * printReport) therefore works from the counts, not from the stored list. One table, indexed by
 * kind, supplies both the severity and the words for the line about unlisted findings.
 */
#include "dbtools/check_report.h"

#include <cinttypes>

namespace kinlex::dbtools {

namespace {

struct KindWords {
  Severity severity;
  const char* leftOut;  // completes "... more <leftOut> are not listed."
};

// Indexed by the numeric value of FindingKind, so the rows must stand in the order of the enum. A
// row too few would still compile and leave a null leftOut and the severity note for the last
// kind.
constexpr std::array<KindWords, kFindingKinds> kKinds = {{
    {Severity::unreadable, "unreadable files"},
    {Severity::error, "files without a header"},
    {Severity::error, "short files"},
    {Severity::warning, "files with a part of a record at their end"},
    {Severity::error, "files with records behind their count"},
    {Severity::error, "oversized name counts"},
    {Severity::error, "name references above the name count"},
    {Severity::error, "findings of a missing root"},
    {Severity::error, "findings of a misplaced root"},
    {Severity::error, "links out of range"},
    {Severity::error, "links that close a cycle"},
    {Severity::error, "records reached a second time"},
    {Severity::error, "unreachable records"},
    {Severity::error, "records out of order"},
    {Severity::note, "names that nothing uses"},
}};

const char* severityWord(Severity severity) {
  switch (severity) {
    case Severity::note: return "Note";
    case Severity::warning: return "Warning";
    case Severity::error: return "Error";
    case Severity::unreadable: return "Cannot read";
  }
  // Reached only by a value outside the enum; the switch covers the four severities.
  return "";
}

std::string plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Severity severityOf(FindingKind kind) { return kKinds[static_cast<size_t>(kind)].severity; }

// Counting goes on after the text is no longer kept: the 21st finding of a kind raises the count
// to 21 but adds no entry. The count is tested before it is raised, so exactly kShownPerKind texts
// are stored.
void addFinding(CheckReport& report, FindingKind kind, const std::string& file, int64_t record, std::string text) {
  int64_t& count = report.counts[static_cast<size_t>(kind)];
  if (count < kShownPerKind) report.findings.push_back({kind, file, record, std::move(text)});
  ++count;
}

int64_t findingCount(const CheckReport& report, FindingKind kind) {
  return report.counts[static_cast<size_t>(kind)];
}

int64_t severityCount(const CheckReport& report, Severity severity) {
  int64_t total = 0;
  for (int k = 0; k < kFindingKinds; ++k)
    if (kKinds[static_cast<size_t>(k)].severity == severity) total += report.counts[static_cast<size_t>(k)];
  return total;
}

// An unreadable file outranks errors: with both present the status is 2, since the check did not
// see everything.
int exitStatus(const CheckReport& report) {
  if (severityCount(report, Severity::unreadable) > 0) return 2;
  if (severityCount(report, Severity::error) > 0) return 1;
  return 0;
}

void printReport(const CheckReport& report, const std::string& directory, std::FILE* out) {
  std::fprintf(out, "Checking the database in %s\n", directory.c_str());
  if (!report.summary.empty()) std::fprintf(out, "%s\n", report.summary.c_str());
  for (const Finding& finding : report.findings)
    std::fprintf(out, "%s: %s\n", severityWord(severityOf(finding.kind)), finding.text.c_str());
  for (int k = 0; k < kFindingKinds; ++k) {
    // Negative or zero while all findings of the kind are listed; 23 findings give 3 left out.
    int64_t leftOut = report.counts[static_cast<size_t>(k)] - kShownPerKind;
    if (leftOut > 0)
      std::fprintf(out, "(%" PRId64 " more %s are not listed.)\n", leftOut, kKinds[static_cast<size_t>(k)].leftOut);
  }
  int64_t unused = findingCount(report, FindingKind::unusedName);
  if (unused > 0)
    std::fprintf(out, "In all %s used by no individual or marriage (a note, not an error).\n",
                 plural(unused, "name is", "names are").c_str());
  int64_t errors = severityCount(report, Severity::error);
  int64_t warnings = severityCount(report, Severity::warning);
  std::string counts = plural(errors, "error", "errors") + ", " + plural(warnings, "warning", "warnings");
  switch (exitStatus(report)) {
    case 0: std::fprintf(out, "%s. The database is sound.\n", counts.c_str()); break;
    case 1: std::fprintf(out, "%s. The database is damaged.\n", counts.c_str()); break;
    default: std::fprintf(out, "%s. The database could not be read completely.\n", counts.c_str()); break;
  }
}

std::string quotedName(const std::string& text) {
  std::string quoted = "\"";
  // The unsigned type matters: a negative char would be widened and printed by %02X with more than
  // two digits. Backslash and quote are escaped too, so the closing quote stays unambiguous.
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      quoted += static_cast<char>(c);
    } else {
      // Holds a backslash, the x, two hex digits and the terminating zero.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      quoted += escape;
    }
  }
  return quoted + "\"";
}

}  // namespace kinlex::dbtools
