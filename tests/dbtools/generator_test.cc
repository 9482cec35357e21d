/*
 * Checks the generator that builds a database in memory from a GeneratorSettings: repeatable
 * bytes, header and record layout, place of the root name, deleted marks, references and refused
 * settings. Most tests get their files through sizes() and generated() and read fields straight
 * from the bytes at fixed offsets. The parameterised suite writes the files to disk instead and
 * lets checkDatabase judge them. Each file starts with a header one record long, so n items take n
 * + 1 records.
 */
#include "dbtools/generator.h"

#include <gtest/gtest.h>

#include <set>

#include "dbtools/integrity_check.h"
#include "dbtools/name_tree.h"
#include "dbtools/tree_check.h"
#include "support/generated_database.h"

namespace kinlex::dbtools {
namespace {

using namespace testing;
using kinlex::testing::TempDir;

GeneratorSettings sizes(int32_t names, int32_t individuals, int32_t marriages, uint64_t seed) {
  GeneratorSettings s;
  s.nameCount = names;
  s.individualCount = individuals;
  s.marriageCount = marriages;
  s.seed = seed;
  return s;
}

TEST(GenerateDatabase, SameSettingsGiveTheSameBytesAndAnotherSeedOthers) {
  DatabaseFiles first = generated(sizes(300, 500, 200, 42));
  DatabaseFiles again = generated(sizes(300, 500, 200, 42));
  EXPECT_EQ(first.names, again.names);
  EXPECT_EQ(first.individuals, again.individuals);
  EXPECT_EQ(first.marriages, again.marriages);

  // Only the seed differs from the calls above, so each of the three files must draw on it.
  DatabaseFiles other = generated(sizes(300, 500, 200, 43));
  EXPECT_NE(first.names, other.names);
  EXPECT_NE(first.individuals, other.individuals);
  EXPECT_NE(first.marriages, other.marriages);
}

TEST(GenerateDatabase, NamesOfASeedDoNotDependOnTheRecordCounts) {
  // Both calls ask for 120 names with seed 9 and differ only in the record counts. If the records
  // took random values ahead of the names, the name bytes would differ.
  EXPECT_EQ(generated(sizes(120, 10, 5, 9)).names, generated(sizes(120, 900, 0, 9)).names);
}

TEST(GenerateDatabase, FilesHaveTheHeaderCountsAndRecordLengths) {
  DatabaseFiles files = generated(sizes(300, 500, 200, 1));
  ASSERT_EQ(files.names.size(), 301u * kNameRecordLength);
  ASSERT_EQ(files.individuals.size(), 501u * kIndividualRecordLength);
  ASSERT_EQ(files.marriages.size(), 201u * kMarriageRecordLength);
  auto composed = composeNameHeader(300);
  EXPECT_TRUE(std::equal(composed.begin(), composed.end(), files.names.begin()));
  // The count is text in the first 11 bytes: a blank, the digits, then blanks to the full width.
  // parseHeaderCount is given 21 and must still read the same number through the padding.
  EXPECT_EQ(std::string(files.individuals.begin(), files.individuals.begin() + 11), " 500       ");
  EXPECT_EQ(std::string(files.marriages.begin(), files.marriages.begin() + 11), " 200       ");
  EXPECT_EQ(parseHeaderCount(files.individuals.data(), 21), 500);
  EXPECT_EQ(parseHeaderCount(files.marriages.data(), 21), 200);
}

TEST(GenerateDatabase, RootNameIsNameNumberOneUnlessPlacedElsewhere) {
  EXPECT_EQ(textOf(generated(sizes(50, 5, 5, 3)), 1), "Name");
  GeneratorSettings elsewhere = sizes(50, 5, 5, 3);
  elsewhere.rootNumber = 17;
  DatabaseFiles moved = generated(elsewhere);
  EXPECT_EQ(textOf(moved, 17), "Name");
  EXPECT_NE(textOf(moved, 1), "Name");
  GeneratorSettings none = elsewhere;
  // Root number 0 asks for no root name at all, so every one of the 50 texts is tried, not just
  // numbers 1 and 17.
  none.rootNumber = 0;
  DatabaseFiles rootless = generated(none);
  for (int32_t k = 1; k <= 50; ++k) EXPECT_FALSE(isRootText(textOf(rootless, k))) << k;
}

TEST(GenerateDatabase, RecordsCarryDeletedMarksValueFieldPatternsAndUnevenReferences) {
  DatabaseFiles files = generated(sizes(300, 2000, 800, 5));
  int deleted = 0, lowerD = 0, fourBytePattern = 0, threeBytePattern = 0, keptValues = 0;
  int strayInDeleted = 0, zeroReferences = 0;
  // 301 slots let name numbers 1 to 300 index directly. A reference of 0 names nobody and is
  // counted apart.
  std::vector<int> uses(301, 0);
  for (int32_t k = 1; k <= 2000; ++k) {
    const uint8_t* r = individual(files, k);
    // Only the capital D makes a record deleted. One marked with a lower-case d is live here, so a
    // reference above 300 in it fails the test.
    bool isDeleted = r[kIndividualDeletedMark] == 'D';
    deleted += isDeleted;
    lowerD += r[kIndividualDeletedMark] == 'd';
    // A field counts as a pattern when it is zero except for a last byte of 2, in four bytes or in
    // three. Any other content that is not all zero counts as a kept value, and an all-zero field
    // counts as neither.
    for (const auto& field : individualValueFields) {
      const uint8_t* v = r + field.offset;
      bool pattern = field.length == 4 ? (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 2)
                                       : (v[0] == 0 && v[1] == 0 && v[2] == 2);
      (field.length == 4 ? fourBytePattern : threeBytePattern) += pattern;
      keptValues += !pattern && std::any_of(v, v + field.length, [](uint8_t b) { return b != 0; });
    }
    for (int offset : individualRefOffsets) {
      uint16_t ref = readRef(r, offset);
      if (ref == 0) ++zeroReferences;
      else if (ref > 300) {
        EXPECT_TRUE(isDeleted) << "individual " << k << " is live and names " << ref;
        ++strayInDeleted;
      } else ++uses[ref];
    }
  }
  EXPECT_GT(deleted, 20);
  EXPECT_GT(lowerD, 5);
  EXPECT_GT(fourBytePattern, 1000);
  EXPECT_GT(threeBytePattern, 500);
  EXPECT_GT(keptValues, 1000);
  EXPECT_GT(strayInDeleted, 0);
  EXPECT_GT(zeroReferences, 10000);
  // Starting at slot 2 skips slot 0 and the root name, which are both expected to have no uses and
  // would inflate the number of unused names.
  int unused = static_cast<int>(std::count(uses.begin() + 2, uses.end(), 0));
  EXPECT_GT(unused, 10);
  EXPECT_EQ(uses[1], 0) << "the root name is not used";
  // In integer arithmetic the limit is 80000 / 300 = 266, about ten times the uses each name would
  // get if 2000 individuals held four references each, spread evenly over 300 names.
  EXPECT_GT(*std::max_element(uses.begin(), uses.end()), 10 * 2000 * 4 / 300) << "some names are used often";

  for (int32_t k = 1; k <= 800; ++k) {
    const uint8_t* r = marriage(files, k);
    if (r[kMarriageDeletedMark] == 'D') continue;
    for (int offset : marriageRefOffsets) EXPECT_LE(readRef(r, offset), 300) << "marriage " << k;
  }
}

TEST(GenerateDatabase, SmallDatabasesStillShowBothDeletedMarks) {
  // With three individuals a mark placed at random could easily be missing, so both marks are
  // pinned to fixed numbers.
  DatabaseFiles files = generated(sizes(10, 3, 0, 8));
  EXPECT_EQ(individual(files, 1)[kIndividualDeletedMark], 'D');
  EXPECT_EQ(individual(files, 2)[kIndividualDeletedMark], 'd');
}

TEST(GenerateDatabase, StrayReferencesLandInLiveRecordsExactlyAsAsked) {
  GeneratorSettings s = sizes(100, 40, 10, 2);
  s.strayReferences = 7;
  DatabaseFiles files = generated(s);
  int stray = 0;
  for (int32_t k = 1; k <= 40; ++k) {
    const uint8_t* r = individual(files, k);
    // Deleted records may hold numbers above the name count without being asked to, so counting
    // them would spoil the exact total of 7.
    if (r[kIndividualDeletedMark] == 'D') continue;
    for (int offset : individualRefOffsets) stray += readRef(r, offset) > 100;
  }
  for (int32_t k = 1; k <= 10; ++k) {
    const uint8_t* r = marriage(files, k);
    if (r[kMarriageDeletedMark] == 'D') continue;
    for (int offset : marriageRefOffsets) stray += readRef(r, offset) > 100;
  }
  EXPECT_EQ(stray, 7);
}

// Each parameter describes a database that must get status 0 from checkDatabase and no finding
// graver than a note. The sizes run from a single name without records up to 65535 names.
class GeneratedDatabaseIsSound : public ::testing::TestWithParam<GeneratorSettings> {};

TEST_P(GeneratedDatabaseIsSound, PassesTheIntegrityCheck) {
  TempDir dir;
  writeFiles(dir, generated(GetParam()));
  CheckReport report;
  EXPECT_EQ(checkDatabase(dir.path(), report), 0);
  for (const Finding& finding : report.findings)
    EXPECT_EQ(severityOf(finding.kind), Severity::note) << finding.text;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedDatabaseIsSound,
                         ::testing::Values(sizes(300, 500, 200, 1), sizes(300, 500, 200, 77), sizes(1, 0, 0, 1),
                                           sizes(2, 1, 1, 4), sizes(5000, 3000, 1000, 12),
                                           sizes(65535, 2000, 500, 3)));

TEST(GenerateDatabase, TreeOfTheLargestNameFileIsBalanced) {
  DatabaseFiles files = generated(sizes(65535, 0, 0, 21));
  // Depth of the deepest name below the root: each side holds fewer than
  // 65535 names, so a balanced side is at most 16 levels deep.
  std::vector<std::pair<int32_t, int>> stack = {{1, 1}};
  int deepest = 0;
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    // This limit also ends the walk if the links form a loop, because the depth would otherwise
    // grow with each round.
    ASSERT_LE(depth, 18);
    for (uint16_t child : {leftLinkOf(files, node), rightLinkOf(files, node)})
      if (child != 0) stack.push_back({child, depth + 1});
  }
  // The root has depth 1, so 16 levels below it make 17. The 18 in the loop only keeps the walk
  // bounded.
  EXPECT_LE(deepest, 17);
}

struct RejectedCase {
  const char* what;
  GeneratorSettings settings;
};

// Starts from the default settings and changes only what the case is about, so a refusal comes
// from that change. The lambdas capture nothing and therefore convert to a plain function pointer.
GeneratorSettings with(void (*change)(GeneratorSettings&)) {
  GeneratorSettings s;
  change(s);
  return s;
}

TEST(SettingsProblem, RejectsWhatTheFilesCannotHold) {
  // The default name count is 300, which makes 301 the first root number out of range. A stray
  // reference has to exceed the name count, and above 65535 no 16-bit number is left, so a full
  // name file cannot take even one.
  const RejectedCase cases[] = {
      {"no names", with([](GeneratorSettings& s) { s.nameCount = 0; })},
      {"too many names", with([](GeneratorSettings& s) { s.nameCount = 65536; })},
      {"negative individuals", with([](GeneratorSettings& s) { s.individualCount = -1; })},
      {"too many marriages", with([](GeneratorSettings& s) { s.marriageCount = kMaxGeneratedItems + 1; })},
      {"root beyond the names", with([](GeneratorSettings& s) { s.rootNumber = 301; })},
      {"stray with a full name file", with([](GeneratorSettings& s) { s.nameCount = 65535, s.strayReferences = 1; })},
      {"stray without records", with([](GeneratorSettings& s) {
         // Without individuals and marriages there is no record to carry the reference.
         s.individualCount = 0, s.marriageCount = 0, s.strayReferences = 1;
       })},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(settingsProblem(c.settings).empty()) << c.what;
    DatabaseFiles files;
    EXPECT_EQ(generateDatabase(c.settings, files), -1) << c.what;
    // The files start out empty, so this shows that refused settings leave no name bytes behind.
    EXPECT_TRUE(files.names.empty()) << c.what;
  }
  GeneratorSettings limits;
  // Extremes that are still accepted: the root may take the last possible name number, and both
  // record counts may be zero.
  limits.nameCount = 65535;
  limits.rootNumber = 65535;
  limits.individualCount = 0;
  limits.marriageCount = 0;
  EXPECT_EQ(settingsProblem(limits), "");
}

}  // namespace
}  // namespace kinlex::dbtools
