/*
 * Examines the three files of a database against each other and collects what it finds in one
 * report, from which the exit status is taken. Headers and sizes come first, because the name
 * count they yield is the yardstick for the references. The reference pass then fills a tally of
 * uses per name number, and the name pass checks the tree and compares the names with that tally.
 * A step whose input could not be read is left out, while the others still run.
 */
#include "dbtools/integrity_check.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "dbtools/checked_file.h"
#include "dbtools/reference_check.h"
#include "dbtools/tree_check.h"
#include "layout/formats.h"

namespace kinlex::dbtools {

namespace {

constexpr FileLayout kNameLayout{kNameFile, kNameRecordLength, "name", "names"};
constexpr FileLayout kIndividualLayout{kIndividualFile, kIndividualRecordLength, "individual", "individuals"};
constexpr FileLayout kMarriageLayout{kMarriageFile, kMarriageRecordLength, "marriage", "marriages"};

std::string countText(const CheckedFile& file) {
  std::string text = std::string(file.layout.name) + ": ";
  if (!file.hasCount) return text + "unknown count";
  return text + std::to_string(file.count) + " " + (file.count == 1 ? file.layout.itemOne : file.layout.itemMany);
}

// The name records 1..available, or an empty vector after reporting the
// file as unreadable.
std::vector<uint8_t> readNameRecords(const CheckedFile& file, int32_t available, CheckReport& report) {
  std::vector<uint8_t> records(static_cast<size_t>(available) * kNameRecordLength);
  // An empty name file yields an empty vector here without being opened, the same value a failed
  // read returns; the caller tells them apart by the expected size.
  if (available == 0) return records;
  std::ifstream in;
  if (!openForItems(file, in, report) || readItems(file, in, 1, available, records.data(), report) != 0) return {};
  return records;
}

void reportUnusedNames(const CheckedFile& names, const std::vector<uint8_t>& records, int32_t available,
                       int32_t root, const std::vector<uint32_t>& uses, CheckReport& report) {
  for (int32_t k = 1; k <= available; ++k) {
    // The root name is left out even when nothing refers to it.
    if (k == root || uses[static_cast<size_t>(k)] != 0) continue;
    std::string text = nameRecordText(records.data() + static_cast<size_t>(k - 1) * kNameRecordLength);
    // The buffer starts at name 1 but the file starts with its header record, so name 3 lies at
    // two record lengths in the buffer and is reported as record 4.
    addFinding(report, FindingKind::unusedName, names.layout.name, k + 1,
               "Name " + std::to_string(k) + " (record " + std::to_string(k + 1) + ") " + quotedName(text) +
                   " is used by no individual or marriage; the program drops it.");
  }
}

}  // namespace

int checkDatabase(const std::string& directory, CheckReport& report) {
  return checkDatabaseSet(directory, {kNameFile, kIndividualFile, kMarriageFile}, report);
}

int checkDatabaseSet(const std::string& directory, const std::array<std::string, 3>& files, CheckReport& report) {
  // Copies of the constant layouts, so that only the file names differ. The pointers set below
  // belong to the strings in files and hold only as long as that array lives, which covers this
  // call.
  FileLayout nameLayout = kNameLayout, individualLayout = kIndividualLayout, marriageLayout = kMarriageLayout;
  nameLayout.name = files[0].c_str();
  individualLayout.name = files[1].c_str();
  marriageLayout.name = files[2].c_str();
  CheckedFile names = examineFile(directory, nameLayout, report);
  CheckedFile individuals = examineFile(directory, individualLayout, report);
  CheckedFile marriages = examineFile(directory, marriageLayout, report);
  report.summary = countText(names) + "; " + countText(individuals) + "; " + countText(marriages) + ".";

  int32_t available = 0;
  if (names.hasCount) {
    if (names.count > kMaxNameNumber)
      addFinding(report, FindingKind::countTooLarge, files[0], 1,
                 files[0] + " states " + std::to_string(names.count) +
                     " names, more than the 65535 that name numbers can address.");
    // Capped so that every name number up to available is a valid index into uses, which has one
    // entry more than the highest number because entry 0 stands for no name.
    available = static_cast<int32_t>(std::min<int64_t>(names.usableRecords, kMaxNameNumber));
  }

  // References are judged against the count the program reads, so they are
  // checked only when the name file's header could be read.
  std::vector<uint32_t> uses(kMaxNameNumber + 1, 0);
  // Turns false as soon as any record's references may have gone uncounted, and is never set back.
  bool allUsesCounted = names.hasCount;
  for (const CheckedFile* file : {&individuals, &marriages}) {
    if (!file->hasCount || !names.hasCount) {
      allUsesCounted = false;
      continue;
    }
    RecordKind kind = file == &individuals ? RecordKind::individual : RecordKind::marriage;
    if (!checkReferences(*file, kind, names.count, uses, report)) allUsesCounted = false;
    // Items missing from a short file were never counted.
    if (file->usableRecords < file->count) allUsesCounted = false;
  }

  if (names.hasCount) {
    std::vector<uint8_t> records = readNameRecords(names, available, report);
    // False only after a failed read: with 3 records expected, an empty vector does not match.
    // With none expected, 0 equals 0 and the tree check still runs.
    if (records.size() == static_cast<size_t>(available) * kNameRecordLength) {
      int32_t root = checkNameTree(records, available, names.count, report);
      // With an incomplete tally, a name used only by an unread record would be reported as
      // unused.
      if (allUsesCounted) reportUnusedNames(names, records, available, root, uses, report);
    }
  }
  return exitStatus(report);
}

}  // namespace kinlex::dbtools
