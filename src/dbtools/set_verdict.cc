/*
 * Turns a check of three named files into text for the user: empty when checkDatabaseSet returns
 * 0, otherwise the files, the kind of trouble, the number of errors and the first error's text.
 */
#include "dbtools/set_verdict.h"

#include "dbtools/check_report.h"
#include "dbtools/integrity_check.h"

namespace kinlex::dbtools {

std::string setDamage(const std::string& directory, const std::array<std::string, 3>& files) {
  CheckReport report;
  const int status = checkDatabaseSet(directory, files, report);
  if (status == 0) return "";
  const int64_t errors = severityCount(report, Severity::error) + severityCount(report, Severity::unreadable);
  std::string why = files[0] + ", " + files[1] + " and " + files[2] +
                    (status == 2 ? " cannot all be read" : " are damaged") + " (kinlex-check: " +
                    std::to_string(errors) + (errors == 1 ? " error)" : " errors)");
  // Findings of other severities are passed over, as in the count above, so the text quoted is one
  // of the errors counted.
  for (const Finding& finding : report.findings) {
    const Severity severity = severityOf(finding.kind);
    if (severity == Severity::error || severity == Severity::unreadable) {
      why += ":\n" + finding.text;
      break;
    }
  }
  return why + ".";
}

}  // namespace kinlex::dbtools
