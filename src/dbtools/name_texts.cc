/*
 * Produces distinct name texts by drawing random candidates and keeping the usable ones. A
 * candidate starts from a weighted choice among fixed word lists, altered spellings and names
 * assembled from parts, and then gets a letter case. The helpers may return repeats or texts that
 * are too long, because makeNameTexts alone filters them. When rejections pile up it falls back to
 * kinds of names that run out later, so that any count can be met. All randomness comes from the
 * one generator passed along, so the order of draws determines the result.
 */
#include "dbtools/name_texts.h"

#include <array>
#include <string_view>
#include <unordered_set>

namespace kinlex::dbtools {

namespace {

// The length and order of these lists are part of the result: adding, removing or moving an entry
// changes the texts a given seed yields.
constexpr std::array<std::string_view, 96> kSurnames = {
    "Smith",     "Johnson",  "Williams", "Brown",     "Jones",     "Miller",    "Davis",     "Wilson",
    "Anderson",  "Taylor",   "Thomas",   "Moore",     "Martin",    "Jackson",   "Thompson",  "White",
    "Harris",    "Clark",    "Lewis",    "Robinson",  "Walker",    "Young",     "Allen",     "King",
    "Wright",    "Scott",    "Hill",     "Green",     "Adams",     "Baker",     "Nelson",    "Carter",
    "Mitchell",  "Roberts",  "Turner",   "Phillips",  "Campbell",  "Parker",    "Evans",     "Edwards",
    "Collins",   "Stewart",  "Morris",   "Murphy",    "Cook",      "Rogers",    "Morgan",    "Cooper",
    "Peterson",  "Reed",     "Bailey",   "Bell",      "Kelly",     "Howard",    "Ward",      "Cox",
    "Richardson", "Wood",    "Watson",   "Brooks",    "Bennett",   "Gray",      "Hughes",    "Price",
    "Jensen",    "Larsen",   "Olsen",    "Hansen",    "Christensen", "Nielsen", "Petersen",  "Sorensen",
    "Schmidt",   "Schneider", "Fischer", "Weber",     "Meyer",     "Wagner",    "Becker",    "Hoffmann",
    "Schulz",    "Koch",     "Richter",  "Klein",     "Wolf",      "Neumann",   "Schwarz",   "Zimmermann",
    "Braun",     "Hartmann", "Lange",    "Werner",    "Krause",    "Lehmann",   "Bjornsson", "Lindqvist"};

// Scottish and Irish stems that appear as Mc..., Mac... and O'...
constexpr std::array<std::string_view, 16> kGaelicStems = {
    "Donald", "Kay",    "Leod",   "Intosh",  "Gregor", "Kenzie", "Neil",  "Bride",
    "Carthy", "Arthur", "Millan", "Pherson", "Lean",   "Kinnon", "Queen", "Dougall"};
constexpr std::array<std::string_view, 10> kIrishStems = {"Brien",  "Connor", "Neill", "Reilly",  "Sullivan",
                                                          "Donnell", "Hara",  "Malley", "Shea",   "Keefe"};

// Holds van der Berg in two letter cases on purpose of variety alone: they are distinct texts,
// though they read the same in capitals.
constexpr std::array<std::string_view, 18> kParticleNames = {
    "de la Cruz",   "de Vries",      "van der Berg", "van den Bosch", "van Dyke",     "von Braun",
    "de Jong",      "ter Horst",     "du Pont",      "della Rosa",    "van der Meer", "de Groot",
    "Van Der Berg", "Grant of Dalvey", "Hay of Errol", "John of Gaunt", "le Blanc",  "da Silva"};

constexpr std::array<std::string_view, 12> kHyphenated = {
    "Smith-Jones",  "Lloyd-George", "Bowes-Lyon",  "Baden-Powell", "Hart-Davis",   "Jean-Baptiste",
    "Marie-Louise", "Anne-Marie",   "Hans-Peter",  "Karl-Heinz",   "Ward-Jackson", "Owen-Jones"};

// Names with letters of the IBM PC character set above 127.
constexpr std::array<std::string_view, 8> kAccented = {
    "M\x81ller", "Jos\x82", "Fran\x87ois", "Ren\x82", "G\x94tz", "Ba\xa4os", "H\x84nsel", "Th\x82r\x8ase"};

constexpr std::array<std::string_view, 56> kGivenNames = {
    "John",    "William",  "James",    "George",  "Charles",  "Thomas",   "Joseph",   "Henry",
    "Robert",  "Edward",   "Samuel",   "David",   "Richard",  "Peter",    "Hans",     "Niels",
    "Jens",    "Lars",     "Anders",   "Frederick", "Hugh",   "Alexander", "Andrew",  "Daniel",
    "Isaac",   "Jacob",    "Benjamin", "Walter",  "Albert",   "Arthur",   "Ernest",   "Patrick",
    "Mary",    "Elizabeth", "Sarah",   "Ann",     "Margaret", "Jane",     "Catherine", "Ellen",
    "Emma",    "Alice",    "Martha",   "Hannah",  "Susanna",  "Maria",    "Kirsten",  "Karen",
    "Johanna", "Christina", "Eliza",   "Agnes",   "Isabella", "Rebecca",  "Dorothy",  "Bridget"};

// Every entry must begin with a small letter, which syllableName turns into a capital by
// arithmetic. Entries have at most four letters, so that four of them fit the length limit of 16.
constexpr std::array<std::string_view, 24> kSyllables = {
    "bar", "ten", "lin", "dor", "ack", "sel", "mon", "rik", "ves", "tal", "gro", "hun",
    "wel", "bry", "kast", "ner", "ol",  "um",  "ford", "ley", "ton", "wick", "stad", "berg"};

// The bound is the list's own length, so the index is always valid; an empty list would break the
// rule that below needs a bound above 0.
template <size_t N>
std::string pick(const std::array<std::string_view, N>& list, Prng& rng) {
  return std::string(list[rng.below(N)]);
}

// Changes A-Z only, like upperCased, so the accented bytes above 127 come through unchanged in
// either direction.
std::string lowerCased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// One of the spellings people type for the same name.
std::string caseVariant(const std::string& text, Prng& rng) {
  // Six in ten texts stay as built, two become all capitals and two all small letters.
  uint32_t roll = rng.below(10);
  if (roll < 6) return text;
  if (roll < 8) return upperCased(text);
  return lowerCased(text);
}

// A near-miss of the text: one letter dropped, doubled, swapped with its
// neighbour, or a vowel exchanged, as in Smyth, Jonson, Tomson.
std::string misspelt(const std::string& text, Prng& rng) {
  // Short texts just gain a letter; the position drawn below needs at least three characters to
  // have any choice.
  if (text.size() < 4) return text + "e";
  // Lies between 1 and size - 2, so the first letter is kept and at + 1 is still inside the text.
  // For Smith that is 1 to 3, and a swap at 3 gives Smiht.
  size_t at = 1 + rng.below(static_cast<uint32_t>(text.size() - 2));
  std::string result = text;
  switch (rng.below(4)) {
    case 0: result.erase(at, 1); break;
    case 1: result.insert(at, 1, result[at]); break;
    // Two equal neighbours, such as the l's of Miller, leave the text as it was; the duplicate
    // test in makeNameTexts deals with that.
    case 2: std::swap(result[at], result[at + 1]); break;
    default: {
      constexpr std::string_view vowels = "aeiouy";
      // Looks from the drawn position onwards first, then from the second letter. In Smith with at
      // = 3 nothing follows, so the second search finds the i at 2, and drawing y gives Smyth.
      size_t vowel = result.find_first_of(vowels, at);
      if (vowel == std::string::npos) vowel = result.find_first_of(vowels, 1);
      if (vowel == std::string::npos) return result + "s";
      char current = result[vowel];
      char replacement = vowels[rng.below(static_cast<uint32_t>(vowels.size()))];
      // Drawing the vowel already there yields y instead, so the text changes unless that vowel is
      // itself a y.
      result[vowel] = replacement == current ? 'y' : replacement;
    }
  }
  return result;
}

std::string gaelicName(Prng& rng) {
  std::string stem = pick(kGaelicStems, rng);
  // The forms differ in prefix, blank and letter case, so one stem gives several distinct texts:
  // Donald becomes McDonald, MCDONALD, Mc Donald or Macdonald.
  switch (rng.below(7)) {
    case 0: return "Mc" + stem;
    case 1: return "Mac" + stem;
    case 2: return "MC" + upperCased(stem);
    case 3: return "Mc " + stem;
    case 4: return "Mac" + lowerCased(stem);
    case 5: return "mc" + lowerCased(stem);
    default: return "Mc" + lowerCased(stem);
  }
}

std::string irishName(Prng& rng) {
  std::string stem = pick(kIrishStems, rng);
  // The apostrophe is kept, dropped or replaced by a blank, as in O'Brien, OBrien and O Brien,
  // which sort apart from each other.
  switch (rng.below(5)) {
    case 0: return "O'" + stem;
    case 1: return "O'" + upperCased(stem);
    case 2: return "O" + stem;
    case 3: return "O " + stem;
    default: return "o'" + lowerCased(stem);
  }
}

std::string givenNames(Prng& rng) {
  std::string first = pick(kGivenNames, rng);
  // 55 percent get a single name. Of the other 45 percent a quarter get a third one, about 11
  // percent of all. The result can be too long: Elizabeth Catherine has 19 bytes and is rejected
  // by makeNameTexts.
  if (rng.chance(550)) return first;
  std::string both = first + " " + pick(kGivenNames, rng);
  if (rng.chance(250)) both += " " + pick(kGivenNames, rng);
  return both;
}

std::string syllableName(Prng& rng) {
  std::string text;
  // Two to four syllables.
  uint32_t parts = 2 + rng.below(3);
  for (uint32_t i = 0; i < parts; ++i) text += kSyllables[rng.below(kSyllables.size())];
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// One candidate text; duplicates and over-long texts are filtered by the caller.
std::string candidate(Prng& rng, bool plainListsExhausted) {
  uint32_t roll = rng.below(100);
  // Moves the roll to 90..99, the range that leads to syllableName, the kind with by far the most
  // combinations: four syllables alone allow 24^4 = 331776.
  if (plainListsExhausted) roll = 90 + rng.below(10);
  std::string text;
  if (roll < 28) text = pick(kSurnames, rng);
  else if (roll < 40) text = misspelt(pick(kSurnames, rng), rng);
  else if (roll < 52) text = gaelicName(rng);
  else if (roll < 58) text = irishName(rng);
  else if (roll < 64) text = pick(kParticleNames, rng);
  else if (roll < 68) text = pick(kHyphenated, rng);
  else if (roll < 70) text = pick(kAccented, rng);
  else if (roll < 86) text = givenNames(rng);
  else if (roll < 90) text = misspelt(pick(kGivenNames, rng), rng);
  else text = syllableName(rng);
  // Applied to every kind, so a name already built in capitals or small letters may change case
  // once more.
  return caseVariant(text, rng);
}

}  // namespace

std::string upperCased(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::vector<std::string> makeNameTexts(int32_t count, Prng& rng) {
  std::vector<std::string> texts;
  if (count <= 0) return texts;
  texts.reserve(static_cast<size_t>(count));
  std::unordered_set<std::string> seen;
  // The fixed lists give a few thousand distinct texts. After a long run of
  // rejected candidates only built names are tried, and past those a
  // numbered name keeps the loop finite whatever the count; a stage once
  // reached is kept, so large counts do not pay for rejections again.
  enum class Stage { allKinds, builtNames, numbered };
  Stage stage = Stage::allKinds;
  int rejectedInARow = 0;
  // Counts up without ever being reset, so no numbered name comes twice.
  uint32_t numbered = 0;
  while (static_cast<int32_t>(texts.size()) < count) {
    std::string text;
    // No candidate contains a digit, so Zed1, Zed2 and so on cannot clash with earlier texts, and
    // only the later case-free tests apply to them. Each one is accepted, which ends the loop.
    if (stage == Stage::numbered) text = "Zed" + std::to_string(++numbered);
    else text = candidate(rng, stage == Stage::builtNames);
    // The insertion stands last so that only texts passing the other tests are remembered. It
    // compares exact bytes: Smith and SMITH both count as new, while any letter case of the root
    // name is refused.
    bool usable = !text.empty() && text.size() <= kMaxGeneratedNameLength && text.back() != ' ' &&
                  upperCased(text) != "NAME" && seen.insert(text).second;
    if (usable) {
      rejectedInARow = 0;
      texts.push_back(std::move(text));
      continue;
    }
    // The run of rejections is not cleared on a change of stage. Without an accepted text in
    // between, built names get 1800 more tries before the count reaches 2000; one accepted text
    // starts it again from 0.
    if (++rejectedInARow == 200 && stage == Stage::allKinds) stage = Stage::builtNames;
    if (rejectedInARow == 2000 && stage == Stage::builtNames) stage = Stage::numbered;
  }
  return texts;
}

}  // namespace kinlex::dbtools
