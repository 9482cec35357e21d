/*
 * Checks that checkDatabase finds damage in the three files and turns it into a status: 0 for a
 * sound database, 1 for a damaged one, 2 when a file cannot be read. Most cases sit in a table
 * whose entries damage a generated database in memory and state the finding to expect; one
 * parameterised test writes the result to a temporary directory and checks it there. Separate
 * tests cover unreadable files, unused names, chains and loops of 65535 names, and the printed
 * report. Records are numbered from 1 with the header first, so item k is record k + 1.
 */
#include "dbtools/integrity_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "dbtools/name_tree.h"
#include "support/generated_database.h"

namespace kinlex::dbtools {
namespace {

using namespace testing;
using kinlex::testing::TempDir;

// The damage table depends on these counts. With 40 names, 41 is the first number out of range,
// and records 42, 62 and 22 are the first ones behind the counts of the name, individual and
// marriage files. A change here means changing those numbers too.
GeneratorSettings baseSettings() {
  GeneratorSettings s;
  s.nameCount = 40, s.individualCount = 60, s.marriageCount = 20, s.seed = 3;
  return s;
}

// Returns the lowest individual not marked with a capital D. The loop has no upper bound, so the
// files must hold at least one live individual.
int32_t liveIndividual(DatabaseFiles& f) {
  for (int32_t k = 1;; ++k)
    if (individual(f, k)[kIndividualDeletedMark] != 'D') return k;
}
// Works like liveIndividual and likewise needs at least one live record.
int32_t liveMarriage(DatabaseFiles& f) {
  for (int32_t k = 1;; ++k)
    if (marriage(f, k)[kMarriageDeletedMark] != 'D') return k;
}
// The number of bytes added decides the finding. In the marriages file a whole record plus 3 bytes
// gives recordsBehindCount, while 5 bytes, less than a record, give surplusRecords and leave the
// status at 0. Both are reported at record 22.
void appendBytes(std::vector<uint8_t>& file, size_t count, uint8_t value) { file.insert(file.end(), count, value); }

// One way to damage a database and what the check must say about it. The file is null exactly
// where kind is nullopt, so it may be read only after kind has been tested.
struct DamageCase {
  const char* what;
  // Damages the files and returns the record the finding must name (0: not checked).
  std::function<int64_t(DatabaseFiles&)> damage;
  std::optional<FindingKind> kind;  // nullopt: nothing but notes
  const char* file;
  int status;
  bool onlyThisKind;  // no other warning or error besides findings of kind
};

// GoogleTest finds this function by argument-dependent lookup and shows the name of the case
// instead of the bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

// Many entries use the comma operator: the damage runs first, and the value after the comma is
// returned as the record. Cutting 50 bytes, less than a record, leaves individual record 61
// incomplete, and dropping a whole name record leaves record 41 missing. A marriage header with a
// blank count makes record 2 the first one behind the count.
const DamageCase kDamageCases[] = {
    {"short individuals file",
     [](DatabaseFiles& f) { return f.individuals.resize(f.individuals.size() - 50), 61; },
     FindingKind::shortFile, kIndividualFile, 1, true},
    {"short name file",
     [](DatabaseFiles& f) { return f.names.resize(f.names.size() - kNameRecordLength), 41; },
     FindingKind::shortFile, kNameFile, 1, false},
    {"individual records behind the count",
     [](DatabaseFiles& f) { return appendBytes(f.individuals, 2 * kIndividualRecordLength, 7), 62; },
     FindingKind::recordsBehindCount, kIndividualFile, 1, true},
    {"name record behind the count, never part of the tree",
     [](DatabaseFiles& f) { return appendBytes(f.names, kNameRecordLength, 'Z'), 42; },
     FindingKind::recordsBehindCount, kNameFile, 1, true},
    {"a record and a part of one behind the count",
     [](DatabaseFiles& f) { return appendBytes(f.marriages, kMarriageRecordLength + 3, 0), 22; },
     FindingKind::recordsBehindCount, kMarriageFile, 1, true},
    {"marriage header without a number",
     [](DatabaseFiles& f) { return std::fill(f.marriages.begin(), f.marriages.begin() + 21, ' '), 2; },
     FindingKind::recordsBehindCount, kMarriageFile, 1, true},
    {"individual count lowered",
     [](DatabaseFiles& f) {
       // Only the 11 bytes of the count field are copied, which lowers the count from 60 to 10.
       // Records 2 to 11 still belong to it, so 12 is the first one behind it.
       auto header = composeNameHeader(10);  // the same count field as every header
       std::copy(header.begin(), header.begin() + 11, f.individuals.begin());
       return 12;
     },
     FindingKind::recordsBehindCount, kIndividualFile, 1, true},
    {"partial surplus record in the marriages file",
     [](DatabaseFiles& f) { return appendBytes(f.marriages, 5, 0), 22; },
     FindingKind::surplusRecords, kMarriageFile, 0, true},
    {"reference above the name count in a live individual",
     [](DatabaseFiles& f) {
       int32_t k = liveIndividual(f);
       encodeWord(41, individual(f, k) + 15);
       return k + 1;
     },
     FindingKind::referenceOutOfRange, kIndividualFile, 1, true},
    {"reference equal to the name count is in range",
     [](DatabaseFiles& f) { return encodeWord(40, individual(f, liveIndividual(f)) + 72), 0; },
     std::nullopt, nullptr, 0, true},
    {"reference above the count in a deleted record",
     [](DatabaseFiles& f) {
       // Individual 4 is marked deleted whatever the generator made of it, so the 65535 must be
       // passed over.
       individual(f, 4)[kIndividualDeletedMark] = 'D';
       encodeWord(65535, individual(f, 4) + 33);
       return 0;
     },
     std::nullopt, nullptr, 0, true},
    {"lower-case d is no deleted mark",
     [](DatabaseFiles& f) {
       // The same damage as in the case above, with only the letter case of the mark changed. The
       // record now counts as live, and the reference is reported at record 5.
       individual(f, 4)[kIndividualDeletedMark] = 'd';
       encodeWord(65535, individual(f, 4) + 33);
       return 5;
     },
     FindingKind::referenceOutOfRange, kIndividualFile, 1, true},
    {"reference above the name count in a live marriage",
     [](DatabaseFiles& f) {
       int32_t k = liveMarriage(f);
       // 0x8000 is 32768. Read as a signed 16-bit number it would be negative and pass as below
       // 40, so this case also pins the unsigned reading.
       encodeWord(0x8000, marriage(f, k) + 21);
       return k + 1;
     },
     FindingKind::referenceOutOfRange, kMarriageFile, 1, true},
    {"record 2 does not hold the root name",
     [](DatabaseFiles& f) { return setText(f, 1, "Smith"), 2; },
     FindingKind::rootMissing, kNameFile, 1, false},
    {"root name in capitals is still the root",
     [](DatabaseFiles& f) { return setText(f, 1, "NAME"), 0; },
     std::nullopt, nullptr, 0, true},
    {"root name at another number",
     [](DatabaseFiles& f) {
       // Generating the whole database anew keeps the links and the name order consistent, which
       // this case needs because no other warning or error is allowed. Name 5 is record 6.
       GeneratorSettings s = baseSettings();
       s.rootNumber = 5;
       f = generated(s);
       return 6;
     },
     FindingKind::rootElsewhere, kNameFile, 1, true},
    {"link above the name count",
     [](DatabaseFiles& f) {
       // A link set on a leaf cuts no other name off the tree, so the bad link is the only thing
       // to report. The two cases after this one rely on the same property.
       int32_t leaf = leaves(f).front();
       setLink(f, leaf, true, 41);
       return leaf + 1;
     },
     FindingKind::linkOutOfRange, kNameFile, 1, true},
    {"link to itself",
     [](DatabaseFiles& f) {
       int32_t leaf = leaves(f).front();
       setLink(f, leaf, true, static_cast<uint16_t>(leaf));
       return leaf + 1;
     },
     FindingKind::cycle, kNameFile, 1, true},
    {"link back to the root",
     [](DatabaseFiles& f) {
       int32_t leaf = leaves(f).back();
       setLink(f, leaf, false, 1);
       return leaf + 1;
     },
     FindingKind::cycle, kNameFile, 1, true},
    {"record reachable twice",
     [](DatabaseFiles& f) {
       // The second leaf already has a parent, so the new left link opens another way to it. The
       // finding must name the record reached twice, not the one that holds the extra link.
       std::vector<int32_t> leafList = leaves(f);
       int32_t first = leafList.front(), second = leafList.back();
       setLink(f, first, true, static_cast<uint16_t>(second));
       return second + 1;
     },
     FindingKind::reachedTwice, kNameFile, 1, false},
    {"unreachable record",
     [](DatabaseFiles& f) {
       // parentOf also tells on which side the leaf hangs, and clearing the link on that side cuts
       // off this one record and nothing below it.
       int32_t leaf = leaves(f)[1];
       bool viaLeft = false;
       int32_t parent = parentOf(f, leaf, &viaLeft);
       setLink(f, parent, viaLeft, 0);
       return leaf + 1;
     },
     FindingKind::unreachable, kNameFile, 1, true},
    {"in-order walk out of order",
     [](DatabaseFiles& f) {
       // Swapping the texts of two leaves keeps all links intact and breaks only the order. With
       // equal keys the walk would still be in order and the case would prove nothing, hence the
       // exception.
       std::vector<int32_t> leafList = leaves(f);
       std::string a = textOf(f, leafList.front()), b = textOf(f, leafList.back());
       if (nameKey(a) == nameKey(b)) throw std::runtime_error("pick leaves with different keys");
       setText(f, leafList.front(), b);
       setText(f, leafList.back(), a);
       return 0;
     },
     FindingKind::outOfOrder, kNameFile, 1, true},
    {"name file too short for a header",
     [](DatabaseFiles& f) { return f.names.resize(10), 1; },
     FindingKind::missingHeader, kNameFile, 1, true},
    {"name count beyond 16-bit name numbers",
     [](DatabaseFiles& f) {
       // 70000 exceeds 65535, the largest 16-bit number. The file still holds records for only 40
       // names, so other findings are allowed beside this one.
       auto header = composeNameHeader(70000);
       std::copy(header.begin(), header.end(), f.names.begin());
       return 1;
     },
     FindingKind::countTooLarge, kNameFile, 1, false},
    {"name header without a number",
     [](DatabaseFiles& f) { return std::fill(f.names.begin(), f.names.begin() + 21, ' '), 2; },
     FindingKind::rootMissing, kNameFile, 1, false},
};

class DamagedDatabase : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDatabase, IsReportedWithTheRecordAndExitStatus) {
  const DamageCase& c = GetParam();
  DatabaseFiles files = generated(baseSettings());
  int64_t record = c.damage(files);
  TempDir dir;
  writeFiles(dir, files);

  CheckReport report;
  EXPECT_EQ(checkDatabase(dir.path(), report), c.status);
  EXPECT_EQ(exitStatus(report), c.status);
  if (c.kind) {
    ASSERT_GE(findingCount(report, *c.kind), 1);
    auto found = std::find_if(report.findings.begin(), report.findings.end(), [&](const Finding& f) {
      return f.kind == *c.kind && f.file == c.file && (record == 0 || f.record == record);
    });
    EXPECT_NE(found, report.findings.end()) << "no finding in " << c.file << " at record " << record;
  }
  for (const Finding& finding : report.findings) {
    // Notes never fail a case. If kind is nullopt, any warning or error reaches the comparison and
    // fails it, because an empty optional equals no value.
    if (severityOf(finding.kind) == Severity::note) continue;
    if (!c.kind || c.onlyThisKind) {
      EXPECT_EQ(c.kind, finding.kind) << "unexpected: " << finding.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabase, ::testing::ValuesIn(kDamageCases));

TEST(CheckDatabase, AFileThatCannotBeReadGivesStatusTwo) {
  {
    TempDir dir;
    DatabaseFiles files = generated(baseSettings());
    writeFiles(dir, files);
    std::filesystem::remove(dir.file(kMarriageFile));
    CheckReport report;
    EXPECT_EQ(checkDatabase(dir.path(), report), 2);
    // This has to be an assertion, since front() on an empty list of findings would be undefined.
    ASSERT_EQ(findingCount(report, FindingKind::unreadableFile), 1);
    EXPECT_EQ(report.findings.front().file, kMarriageFile);
    // What can be checked still is: the name tree is sound.
    EXPECT_EQ(severityCount(report, Severity::error), 0);
  }
  {
    TempDir dir;
    writeFiles(dir, generated(baseSettings()));
    std::filesystem::remove(dir.file(kNameFile));
    // A directory under the name of the file does exist but cannot be read as a file, so a test
    // for existence alone would not notice it.
    std::filesystem::create_directory(dir.file(kNameFile));
    CheckReport report;
    EXPECT_EQ(checkDatabase(dir.path(), report), 2);
    EXPECT_EQ(findingCount(report, FindingKind::unreadableFile), 1);
  }
  {
    TempDir dir;
    CheckReport report;
    EXPECT_EQ(checkDatabase(dir.file("absent"), report), 2);
    // Each of the three files gets a finding of its own, even though one absent directory is the
    // cause.
    EXPECT_EQ(findingCount(report, FindingKind::unreadableFile), 3);
  }
}

TEST(CheckDatabase, NamesUsedOnlyByDeletedRecordsAreNotedAsUnused) {
  DatabaseFiles files = generated(baseSettings());
  // Takes a name that a live individual refers to, so it counts as used until the loops below wipe
  // it from all individuals and marriages.
  const uint16_t chosen = readRef(individual(files, liveIndividual(files)), 0);
  ASSERT_NE(chosen, 0);
  for (int32_t k = 1; k <= 60; ++k)
    for (int offset : individualRefOffsets)
      if (readRef(individual(files, k), offset) == chosen) encodeWord(0, individual(files, k) + offset);
  for (int32_t k = 1; k <= 20; ++k)
    for (int offset : marriageRefOffsets)
      if (readRef(marriage(files, k), offset) == chosen) encodeWord(0, marriage(files, k) + offset);
  // This must follow the loops, which would otherwise wipe the one reference that is meant to
  // remain.
  individual(files, 9)[kIndividualDeletedMark] = 'D';
  encodeWord(chosen, individual(files, 9) + 0);
  TempDir dir;
  writeFiles(dir, files);

  CheckReport report;
  EXPECT_EQ(checkDatabase(dir.path(), report), 0);
  // The list of findings is capped for each kind while the count goes on, so at or above the cap
  // the name looked for might be missing from the list.
  ASSERT_LT(findingCount(report, FindingKind::unusedName), kShownPerKind) << "every unused name is listed";
  bool listed = false;
  for (const Finding& f : report.findings) {
    if (f.kind != FindingKind::unusedName) continue;
    listed = listed || f.record == chosen + 1;
    EXPECT_NE(f.record, 2) << "the root name is never reported as unused";
  }
  EXPECT_TRUE(listed) << "name " << chosen << " is used only by a deleted record";
}

// A name file whose tree is one long chain: names "Name", "Name00001", ...
// in key order, each the right child of the one before.
DatabaseFiles chainOfNames(int32_t count) {
  DatabaseFiles files;
  // One record more than there are names leaves room for the header. The zero fill also provides
  // the left links, which are never set here and stay 0, meaning no child.
  files.names.assign(static_cast<size_t>(count + 1) * kNameRecordLength, 0);
  auto header = composeNameHeader(count);
  std::copy(header.begin(), header.end(), files.names.begin());
  for (int32_t k = 1; k <= count; ++k) {
    char text[17];
    // The leading zeros make text order follow number order up to Name65534; without them Name10
    // would sort before Name2. The first name is plain "Name", which sorts ahead of the others
    // because it is their common beginning.
    std::snprintf(text, sizeof text, "Name%05d", k - 1);
    setText(files, k, k == 1 ? "Name" : text);
    setLink(files, k, false, static_cast<uint16_t>(k < count ? k + 1 : 0));
  }
  // The other two files come from the generator with counts of zero, so they have valid headers
  // and no record that could refer to a name.
  GeneratorSettings none;
  none.nameCount = count, none.individualCount = 0, none.marriageCount = 0;
  DatabaseFiles empty = generated(none);
  files.individuals = empty.individuals;
  files.marriages = empty.marriages;
  return files;
}

TEST(CheckDatabase, WalksTheDeepestTreeOfTheLargestNameFileWithoutRecursion) {
  DatabaseFiles files = chainOfNames(65535);
  TempDir dir;
  writeFiles(dir, files);
  CheckReport report;
  // A chain is as unbalanced as a tree can be, yet it breaks no rule of order or reachability and
  // must pass.
  EXPECT_EQ(checkDatabase(dir.path(), report), 0);
  EXPECT_EQ(severityCount(report, Severity::error), 0);

  setLink(files, 65535, false, 30000);  // the last name links back into the chain
  writeFiles(dir, files);
  CheckReport looped;
  EXPECT_EQ(checkDatabase(dir.path(), looped), 1);
  // Names 30000 to 65535 now form a loop, but only the link that closes it counts as an error, not
  // each name on the loop.
  EXPECT_EQ(findingCount(looped, FindingKind::cycle), 1);
  EXPECT_EQ(severityCount(looped, Severity::error), 1);
}

TEST(CheckDatabase, EveryLinkToTheRootEndsWithBoundedFindings) {
  DatabaseFiles files = chainOfNames(65535);
  // With both links of each name set to 1, the walk never leaves the root, and the other 65534
  // names are cut off.
  for (int32_t k = 1; k <= 65535; ++k) {
    setLink(files, k, true, 1);
    setLink(files, k, false, 1);
  }
  TempDir dir;
  writeFiles(dir, files);
  CheckReport report;
  EXPECT_EQ(checkDatabase(dir.path(), report), 1);
  EXPECT_EQ(findingCount(report, FindingKind::cycle), 2);  // the root's own two links
  EXPECT_EQ(findingCount(report, FindingKind::unreachable), 65534);
  // The count above gives the full 65534, while the list itself must stay short.
  EXPECT_LE(report.findings.size(), static_cast<size_t>(3 * kShownPerKind));
}

// Captures the report as a string through a memory stream. The stream must be closed before buffer
// and size are read, because they are only brought up to date by a flush or close. The buffer then
// belongs to the caller and is freed once its bytes are copied.
std::string printed(const CheckReport& report) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  printReport(report, "DIR", out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(PrintReport, StatesTheFindingsAndTheVerdict) {
  TempDir dir;
  DatabaseFiles files = generated(baseSettings());
  writeFiles(dir, files);
  CheckReport sound;
  checkDatabase(dir.path(), sound);
  std::string soundText = printed(sound);
  EXPECT_NE(soundText.find("NAME2.DAT: 40 names; INDIV2.DAT: 60 individuals; MARR2.DAT: 20 marriages."),
            std::string::npos)
      << soundText;
  EXPECT_NE(soundText.find("0 errors, 0 warnings. The database is sound.\n"), std::string::npos) << soundText;

  int32_t leaf = leaves(files).front();
  setLink(files, leaf, true, 99);
  writeFiles(dir, files);
  CheckReport damaged;
  checkDatabase(dir.path(), damaged);
  std::string damagedText = printed(damaged);
  // The message gives the name number and the record number, which is one higher because of the
  // header.
  EXPECT_NE(damagedText.find("Error: Name " + std::to_string(leaf) + " (record " + std::to_string(leaf + 1) +
                             ") " + quotedName(textOf(files, leaf)) +
                             ": its left link 99 lies above the name count of 40."),
            std::string::npos)
      << damagedText;
  // Exactly one finding takes the singular, so "1 error" stands here against "0 errors" in the
  // sound report.
  EXPECT_NE(damagedText.find("1 error, 0 warnings. The database is damaged.\n"), std::string::npos) << damagedText;
}

TEST(QuotedName, ShowsBytesOutsidePrintableAsciiAsEscapes) {
  EXPECT_EQ(quotedName("M\x81ller"), "\"M\\x81ller\"");
  // The explicit length covers the four bytes a, quote, b and 01. The quote is printable but still
  // escaped, so it cannot be mistaken for the end of the name.
  EXPECT_EQ(quotedName(std::string("a\"b\x01", 4)), "\"a\\x22b\\x01\"");
}

}  // namespace
}  // namespace kinlex::dbtools
