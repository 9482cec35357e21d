#include "matching/sound_alike_index.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Names with one or two letters changed, dropped, doubled or swapped, so
// every kind of match and many near misses occur; the index must give the
// same lists as the definition.
TEST(SoundAlikeIndexAgainstDefinition, MatchesOnMutatedNames) {
  std::mt19937 rng(7);
  const std::vector<std::string> stems = {"Anderson", "Baker",   "Cohen",  "Dubois", "Eriksson", "Fischer",
                                          "Garcia",   "Horowitz", "Ivanov", "Jansen", "Kowalski", "Lee",
                                          "M\x81ller", "Nu\xA4\x65z", "O'Brien", "Peters", "Li", "Ng"};
  std::vector<std::string> texts{""};
  auto letter = [&] { return static_cast<char>('a' + rng() % 26); };
  for (int k = 0; k < 400; ++k) {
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
    if (rng() % 5 == 0) for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    texts.push_back(text.substr(0, 16));
  }
  const SoundAlikeIndex index(texts);
  size_t matches = 0;
  for (int32_t entry = 1; entry <= index.entryCount(); ++entry) {
    const std::vector<int32_t> expected = alikesByDefinition(texts, entry);
    matches += expected.size();
    ASSERT_EQ(index.alikes(entry), expected) << texts[entry];
  }
  EXPECT_GT(matches, 400u);  // the table is not one of strangers
}

}  // namespace
}  // namespace kinlex
