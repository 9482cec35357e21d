#include "matching/sound_alike_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "matching/daitch_mokotoff.h"
#include "matching/edit_distance.h"
#include "matching/letter_folding.h"
#include "matching/soundex.h"

namespace kinlex {
namespace {

// Entry numbers of the texts (entry 1 is texts[0]).
std::vector<std::string> withEntryZero(std::vector<std::string> texts) {
  texts.insert(texts.begin(), std::string());
  return texts;
}

// The rule read straight off its definition, pair by pair.
bool alikeByDefinition(const std::string& asking, const std::string& other) {
  const std::string soundex = americanSoundex(asking);
  if (!soundex.empty() && soundex == americanSoundex(other)) return true;
  for (const std::string& code : daitchMokotoffCodes(asking)) {
    const std::vector<std::string> others = daitchMokotoffCodes(other);
    if (std::find(others.begin(), others.end(), code) != others.end()) return true;
  }
  const std::string a = caseFolded(asking);
  const int limit = a.size() >= 8 ? 2 : 1;
  return boundedEditDistance(a, caseFolded(other), limit) <= limit;
}

std::vector<int32_t> alikesByDefinition(const std::vector<std::string>& texts, int32_t entry) {
  std::vector<int32_t> found;
  for (int32_t other = 1; other < static_cast<int32_t>(texts.size()); ++other)
    if (other != entry && alikeByDefinition(texts[entry], texts[other])) found.push_back(other);
  return found;
}

struct Expected {
  std::string asking;
  std::vector<std::string> alike;
};

class SoundAlikeIndexTest : public ::testing::Test {
 protected:
  const std::vector<std::string> texts = withEntryZero(
      {"Cathryn", "Edwards", "Edwarrds", "Kathryn", "Moskowitz", "Moskovitz", "Robert", "Rupert",
       "Schwarzenberg", "Schwartzenbeg", "Smith", "SMYTH", "Tymczak", "Zylberstein", "Mantegazza",
       "Matnegazza", "Santoro", "Satnoro"});
  const SoundAlikeIndex index{texts};

  std::vector<std::string> namesAlikeTo(const std::string& text) const {
    const auto at = std::find(texts.begin(), texts.end(), text);
    std::vector<std::string> names;
    for (int32_t entry : index.alikes(static_cast<int32_t>(at - texts.begin()))) names.push_back(texts[entry]);
    return names;
  }
};

TEST_F(SoundAlikeIndexTest, FindsNamesBySoundOrSpelling) {
  const std::vector<Expected> table = {
      {"Kathryn", {"Cathryn"}},                // one letter apart, Soundex differs
      {"Edwarrds", {"Edwards"}},
      {"Robert", {"Rupert"}},                  // two letters apart: only Soundex finds it
      {"Moskowitz", {"Moskovitz"}},
      {"Smith", {"SMYTH"}},                    // letter case folded
      {"Schwarzenberg", {"Schwartzenbeg"}},    // Daitch-Mokotoff alike
      {"Mantegazza", {"Matnegazza"}},          // 10 characters: two edits allowed
      {"Santoro", {}},                         // 7 characters: one edit only
      {"Tymczak", {}},
      {"Zylberstein", {}},
  };
  for (const Expected& e : table) EXPECT_EQ(namesAlikeTo(e.asking), e.alike) << e.asking;
}

TEST_F(SoundAlikeIndexTest, AgreesWithTheDefinitionForEveryEntry) {
  for (int32_t entry = 1; entry <= index.entryCount(); ++entry)
    EXPECT_EQ(index.alikes(entry), alikesByDefinition(texts, entry)) << texts[entry];
}

TEST_F(SoundAlikeIndexTest, EntriesOutsideTheTableHaveNone) {
  EXPECT_TRUE(index.alikes(0).empty());
  EXPECT_TRUE(index.alikes(index.entryCount() + 1).empty());
  EXPECT_TRUE(index.alikes(-1).empty());
}

TEST_F(SoundAlikeIndexTest, ARenamedEntryIsFoundByItsNewTextOnly) {
  SoundAlikeIndex changed = index;
  std::vector<std::string> renamed = texts;
  // Zylberstein becomes a near-copy of Tymczak; Cathryn leaves Kathryn.
  renamed[14] = "Tymczek";
  renamed[1] = "Wolfgang";
  changed.changeText(14, renamed[14]);
  changed.changeText(1, renamed[1]);
  for (int32_t entry = 1; entry <= changed.entryCount(); ++entry)
    EXPECT_EQ(changed.alikes(entry), alikesByDefinition(renamed, entry)) << renamed[entry];
  EXPECT_EQ(changed.alikes(13), std::vector<int32_t>{14});
  EXPECT_EQ(changed.alikes(4), std::vector<int32_t>{});
}

// Names with one or two letters changed, dropped, doubled or swapped (so
// that many are alike), from a fixed seed.
std::vector<std::string> mutatedNames(int count, unsigned seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> stems = {"Anderson",  "Baker",       "Cohen",   "Dubois", "Eriksson", "Fischer",
                                          "Garcia",    "Horowitz",    "Ivanov",  "Jansen", "Kowalski", "Lee",
                                          "M\x81ller", "Nu\xA4\x65z", "O'Brien", "Peters", "Li",       "Ng"};
  std::vector<std::string> texts{""};
  auto letter = [&] { return static_cast<char>('a' + rng() % 26); };
  for (int k = 0; k < count; ++k) {
    std::string text = stems[rng() % stems.size()];
    const int edits = static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0: text[at] = letter(); break;
        case 1: text.erase(at, 1); break;
        case 2: text.insert(at, 1, text[at]); break;
        default:
          if (at + 1 < text.size()) std::swap(text[at], text[at + 1]);
      }
    }
    if (rng() % 5 == 0)
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    texts.push_back(text.substr(0, 16));
  }
  return texts;
}

// Names with one or two letters changed, dropped, doubled or swapped, so
// every kind of match and many near misses occur; the index must give the
// same lists as the definition.
TEST(SoundAlikeIndexAgainstDefinition, MatchesOnMutatedNames) {
  const std::vector<std::string> texts = mutatedNames(400, 7);
  const SoundAlikeIndex index(texts);
  size_t matches = 0;
  for (int32_t entry = 1; entry <= index.entryCount(); ++entry) {
    const std::vector<int32_t> expected = alikesByDefinition(texts, entry);
    matches += expected.size();
    ASSERT_EQ(index.alikes(entry), expected) << texts[entry];
  }
  EXPECT_GT(matches, 400u);  // the table is not one of strangers
}

// The whole answer of an index: the alikes of every entry.
std::vector<std::vector<int32_t>> allAlikes(const SoundAlikeIndex& index) {
  std::vector<std::vector<int32_t>> all;
  for (int32_t entry = 1; entry <= index.entryCount(); ++entry) all.push_back(index.alikes(entry));
  return all;
}

// An index built a few steps at a time, with renames between the steps,
// must answer exactly as one built at once from the first texts and given
// the same renames afterwards.
struct SteppedCase {
  const char* name;
  size_t stepsAtATime;
  // Once `afterSteps` steps are taken (0: before any; negative: so many
  // steps before the build is complete), entry gets text.
  struct Rename {
    long afterSteps;
    int32_t entry;
    std::string text;
  };
  std::vector<Rename> renames;
};

TEST(SoundAlikeIndexInSteps, AnswersAsTheIndexBuiltAtOnce) {
  const std::vector<std::string> texts = mutatedNames(400, 11);
  // 400 entries are keyed by the first 400 steps; the lists' tables are
  // then summed (step 401), and the entries placed in the code lists (the
  // next 25 steps) and in the lists of pieces (the last 25).
  SoundAlikeIndex counted(static_cast<int32_t>(texts.size()) - 1,
                          [&](int32_t entry) { return texts[static_cast<size_t>(entry)]; });
  long allSteps = 0;
  while (counted.buildSteps(1)) ++allSteps;
  ++allSteps;
  ASSERT_GT(allSteps, 400 + 4 * 2 + 17);
  const std::vector<SteppedCase> cases = {
      {"one step at a time", 1, {}},
      {"seven steps at a time", 7, {}},
      {"everything in one go", 1000000, {}},
      {"renames before the build", 3, {{0, 1, "Fischer"}, {0, 400, "Andersen"}}},
      {"a keyed entry renamed", 5, {{100, 20, "Kowalsky"}, {150, 21, "Wolfgang"}}},
      {"an entry renamed before it is keyed", 5, {{50, 300, "Garcya"}, {50, 399, "Peterss"}}},
      {"one entry renamed twice, before and after it is keyed", 2, {{10, 200, "Ivanow"}, {250, 200, "Baaker"}}},
      {"renames while the postings are sorted", 1, {{406, 2, "Horowicz"}, {410, 390, "Lee"}}},
      {"renames while the directory is made", 1, {{-20, 7, "Cohn"}, {-1, 8, "Jensen"}}},
      {"renames after the build", 50, {{100000, 9, "Dubbois"}}},
  };
  for (const SteppedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> asked(texts.size(), std::string());
    int timesAsked = 0;
    SoundAlikeIndex stepped(static_cast<int32_t>(texts.size()) - 1, [&](int32_t entry) {
      ++timesAsked;
      asked[static_cast<size_t>(entry)] = texts[static_cast<size_t>(entry)];
      return texts[static_cast<size_t>(entry)];
    });
    SoundAlikeIndex atOnce(texts);
    std::vector<std::string> current = texts;
    long steps = 0;
    size_t nextRename = 0;
    bool more = true;
    auto due = [&](const SteppedCase::Rename& rename) {
      return (rename.afterSteps < 0 ? allSteps + rename.afterSteps : rename.afterSteps) <= steps;
    };
    while (more || nextRename < c.renames.size()) {
      while (nextRename < c.renames.size() && (due(c.renames[nextRename]) || !more)) {
        const SteppedCase::Rename& rename = c.renames[nextRename++];
        stepped.changeText(rename.entry, rename.text);
        atOnce.changeText(rename.entry, rename.text);
        current[static_cast<size_t>(rename.entry)] = rename.text;
      }
      if (!more) break;
      EXPECT_FALSE(stepped.complete());
      EXPECT_TRUE(stepped.alikes(1).empty()) << "an incomplete index answers nothing";
      const uint64_t before = SoundAlikeIndex::stepsTakenByAll();
      more = stepped.buildSteps(c.stepsAtATime);
      const uint64_t taken = SoundAlikeIndex::stepsTakenByAll() - before;
      steps += static_cast<long>(taken);
      EXPECT_TRUE(taken == c.stepsAtATime || !more) << taken;
    }
    ASSERT_TRUE(stepped.complete());
    EXPECT_EQ(steps, allSteps) << "however the steps are taken, there are as many";
    EXPECT_LE(timesAsked, 400) << "each text is asked once at most";
    EXPECT_EQ(allAlikes(stepped), allAlikes(atOnce));
    for (const SteppedCase::Rename& rename : c.renames)
      EXPECT_EQ(stepped.alikes(rename.entry), alikesByDefinition(current, rename.entry)) << rename.text;
    // An entry renamed before it was keyed is keyed from its new text: its
    // old one is never asked for.
    for (const SteppedCase::Rename& rename : c.renames) {
      if (rename.afterSteps == 0) {
        EXPECT_EQ(asked[static_cast<size_t>(rename.entry)], "") << rename.entry;
      }
    }
  }
}

// Names of every length from none to 16 bytes, from syllables, with the
// accented letters of the PC character set in both cases and letter case
// varied, many of them a few edits from another (both edit limits and the
// lengths around them occur often).
std::vector<std::string> generatedNames(int count, unsigned seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> syllables = {"an",
                                              "ber",
                                              "ch",
                                              "de",
                                              "er",
                                              "fisch",
                                              "go",
                                              "ho",
                                              "ka",
                                              "le",
                                              "m\x81",
                                              "n\xA4",
                                              "or",
                                              "\x8E",
                                              "\x99s",
                                              "\x90t",
                                              "\x80"
                                              "a",
                                              "\xA5o",
                                              "sk",
                                              "tz",
                                              "w",
                                              "\x91",
                                              "\xE1",
                                              "y",
                                              "ova",
                                              "'",
                                              "-"};
  std::vector<std::string> texts{""};
  while (static_cast<int>(texts.size()) <= count) {
    std::string text;
    if (texts.size() > 1 && rng() % 2 == 0) {
      // A near copy of an earlier name.
      text = texts[1 + rng() % (texts.size() - 1)];
      for (auto e = static_cast<unsigned>(rng() % 3 + 1); e > 0; --e) {
        const size_t at = text.empty() ? 0 : rng() % text.size();
        const char letter = syllables[rng() % syllables.size()][0];
        switch (rng() % 4) {
          case 0:
            if (!text.empty()) text[at] = letter;
            break;
          case 1:
            if (!text.empty()) text.erase(at, 1);
            break;
          case 2: text.insert(at, 1, letter); break;
          default:
            if (at + 1 < text.size()) std::swap(text[at], text[at + 1]);
        }
      }
    } else {
      for (auto k = static_cast<unsigned>(rng() % 6); k > 0; --k) text += syllables[rng() % syllables.size()];
    }
    if (rng() % 6 == 0)
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (rng() % 2 == 0 && !text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (rng() % 8 == 0) text += "  ";  // blanks after the name
    texts.push_back(text.substr(0, 16));
  }
  return texts;
}

// The definition with each text's codes worked out once, for a scan of
// every pair of a few thousand names.
class BruteForceAlikes {
 public:
  explicit BruteForceAlikes(const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
      keys_.push_back({americanSoundex(text), daitchMokotoffCodes(text), caseFolded(text)});
  }
  void rename(int32_t entry, const std::string& text) {
    keys_[static_cast<size_t>(entry)] = {americanSoundex(text), daitchMokotoffCodes(text), caseFolded(text)};
  }
  std::vector<int32_t> alikes(int32_t entry) const {
    const Keys& asking = keys_[static_cast<size_t>(entry)];
    const int limit = asking.folded.size() >= 8 ? 2 : 1;
    std::vector<int32_t> found;
    for (int32_t other = 1; other < static_cast<int32_t>(keys_.size()); ++other) {
      if (other == entry) continue;
      const Keys& keys = keys_[static_cast<size_t>(other)];
      bool alike = !asking.soundex.empty() && asking.soundex == keys.soundex;
      for (const std::string& code : asking.dm)
        alike = alike || std::find(keys.dm.begin(), keys.dm.end(), code) != keys.dm.end();
      alike = alike || boundedEditDistance(asking.folded, keys.folded, limit) <= limit;
      if (alike) found.push_back(other);
    }
    return found;
  }
  int editLimitOf(int32_t entry) const { return keys_[static_cast<size_t>(entry)].folded.size() >= 8 ? 2 : 1; }

 private:
  struct Keys {
    std::string soundex;
    std::vector<std::string> dm;
    std::string folded;
  };
  std::vector<Keys> keys_;
};

// Thousands of generated names, then a hundred of them renamed (some
// while the build goes on): every list is the scan's, and the lists hold
// names found by edits alone under both limits.
TEST(SoundAlikeIndexAgainstDefinition, MatchesAScanOfEveryPairOnGeneratedNames) {
  const std::vector<std::string> texts = generatedNames(3000, 23);
  BruteForceAlikes scan(texts);
  SoundAlikeIndex index(static_cast<int32_t>(texts.size()) - 1,
                        [&](int32_t entry) { return texts[static_cast<size_t>(entry)]; });
  std::mt19937 rng(4);
  const std::vector<std::string> others = generatedNames(200, 99);
  auto renameOne = [&] {
    const auto entry = static_cast<int32_t>(1 + rng() % (texts.size() - 1));
    const std::string& text = others[1 + rng() % (others.size() - 1)];
    index.changeText(entry, text);
    scan.rename(entry, text);
  };
  for (int k = 0; k < 50; ++k) {
    index.buildSteps(70);
    renameOne();
  }
  index.finishBuild();
  for (int k = 0; k < 50; ++k) renameOne();
  std::vector<size_t> byEditsOnly(3, 0);
  for (int32_t entry = 1; entry <= index.entryCount(); ++entry) {
    const std::vector<int32_t> expected = scan.alikes(entry);
    ASSERT_EQ(index.alikes(entry), expected) << texts[static_cast<size_t>(entry)];
    byEditsOnly[static_cast<size_t>(scan.editLimitOf(entry))] += expected.size();
  }
  EXPECT_GT(byEditsOnly[1], 3000u);
  EXPECT_GT(byEditsOnly[2], 1000u);
}

// The index works its codes out from the folded text: for every byte, and
// for the generated names, they are the codes of the text itself.
TEST(SoundAlikeIndexAgainstDefinition, FoldingKeepsTheCodes) {
  std::vector<std::string> texts = generatedNames(2000, 3);
  for (int byte = 1; byte < 256; ++byte) texts.push_back("Ab" + std::string(1, static_cast<char>(byte)) + "er");
  for (const std::string& text : texts) {
    EXPECT_EQ(americanSoundex(caseFolded(text)), americanSoundex(text)) << text;
    EXPECT_EQ(daitchMokotoffCodes(caseFolded(text)), daitchMokotoffCodes(text)) << text;
  }
}

TEST(SoundAlikeIndexInSteps, ABuildForAShortTimeStopsAndGoesOnLater) {
  const std::vector<std::string> texts = mutatedNames(3000, 5);
  SoundAlikeIndex stepped(static_cast<int32_t>(texts.size()) - 1,
                          [&](int32_t entry) { return texts[static_cast<size_t>(entry)]; });
  int slices = 0;
  while (stepped.buildFor(std::chrono::microseconds(200))) ++slices;
  EXPECT_GT(slices, 1) << "3000 names take longer than one slice of 0.2 ms";
  EXPECT_EQ(allAlikes(stepped), allAlikes(SoundAlikeIndex(texts)));
  EXPECT_FALSE(stepped.buildFor(std::chrono::microseconds(200)));
}

TEST(SoundAlikeIndexInSteps, AnEmptyTableIsCompleteAfterItsSortSteps) {
  SoundAlikeIndex empty(0, [](int32_t) { return std::string("never asked"); });
  EXPECT_EQ(empty.entryCount(), 0);
  empty.finishBuild();
  EXPECT_TRUE(empty.complete());
  EXPECT_TRUE(empty.alikes(1).empty());
}

}  // namespace
}  // namespace kinlex
