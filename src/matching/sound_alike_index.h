// The names of a table indexed for the question "which other names sound
// or look like this one": the same American Soundex code, a Daitch-Mokotoff
// code in common, or an edit distance of 1 on the case-folded text (2 when
// the asking name has 8 or more characters).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kinlex {

// The most edits a name of this case-folded text allows between itself
// and a name that looks like it.
int alikeEditLimit(std::string_view foldedText);

// Built at once from a list of texts, or a step at a time (each step a few
// microseconds) from a function that gives an entry's text when the build
// reaches it, so that a screen can build it while it waits for a key. The
// steps key the entries in order, then place each entry in the lists of its
// keys; however the build is cut into steps, the finished index is the
// same. Entries up to 65535 (as many as a name file holds) are indexed;
// later ones are never found.
class SoundAlikeIndex {
 public:
  using TextOf = std::function<std::string(int32_t entry)>;

  SoundAlikeIndex() = default;
  // texts[k] is the text of entry k (PC character set, blanks after it
  // allowed); texts[0] stands for no entry and is never found. Built at once.
  explicit SoundAlikeIndex(const std::vector<std::string>& texts);
  // Entries 1..entryCount, not built yet: textOf(k) is asked once for entry
  // k when the build reaches it (unless changeText gave its text before).
  SoundAlikeIndex(int32_t entryCount, TextOf textOf);

  int32_t entryCount() const { return entryCount_; }
  bool complete() const { return stage_ == Stage::kComplete; }
  // Up to `steps` steps of the build; true while there is more to do.
  bool buildSteps(size_t steps);
  // Steps until the time is spent or the build is complete (the clock is
  // read after each step); true while there is more to do.
  bool buildFor(std::chrono::steady_clock::duration slice);
  void finishBuild();
  // How many build steps all indexes of the program have taken (tests see
  // by it whether a screen built anything before it was shown).
  static uint64_t stepsTakenByAll();

  // The entry's text changed (a rename): it is asked and found by the new
  // one, whether or not the build has reached the entry yet.
  void changeText(int32_t entry, std::string_view text);
  // The other entries alike to the entry, ascending. Nothing for an entry
  // outside 1..entryCount(), and nothing before the build is complete
  // (finishBuild first).
  std::vector<int32_t> alikes(int32_t entry) const;
  // The room the index holds (its lists, tables and texts, not the renamed
  // entries' keys), in bytes.
  size_t bytesHeld() const;

 private:
  // The keys of one text, as an asking entry and a renamed one have them.
  struct Keys {
    std::string folded;
    uint16_t soundex = 0;           // packed (soundexNumber); 0 for none
    std::vector<uint32_t> dmCodes;  // the six digits as a number
  };
  enum class Stage : uint8_t { kKeys, kSumLists, kPlaceCodes, kPlacePieces, kComplete };

  static Keys keysOf(std::string_view text);
  bool alike(const Keys& asking, const Keys& other) const;
  std::string_view keyedText(int32_t entry) const;
  bool stale(int32_t entry) const;
  void step();
  void growKeyedTexts(int32_t entry, size_t more);
  void keyNextEntry();
  void sumLists();
  void placeCodes();
  void placePieces();

  int32_t entryCount_ = 0;
  int32_t lastIndexed_ = 0;  // the last entry keyed and placed
  // The case-folded texts of the entries as they were keyed, one after the
  // other: entry k's is keyedTexts_[textEnds_[k - 1], textEnds_[k]).
  std::string keyedTexts_;
  std::vector<uint32_t> textEnds_;
  // Three lists of entries, each cut into runs by a table of where each
  // run begins (one more at the end): by Soundex code; by the top bits of
  // a Daitch-Mokotoff code (each item the code's low 8 bits over the
  // entry); and by a hash of a piece of the text (its length, which piece,
  // the piece's bytes: the pieces an edit search looks up).
  std::vector<uint32_t> soundexRuns_;
  std::vector<uint16_t> soundexEntries_;
  std::vector<uint32_t> dmRuns_;
  std::vector<uint32_t> dmItems_;
  std::vector<uint32_t> pieceRuns_;
  std::vector<uint16_t> pieceEntries_;
  std::vector<uint16_t> shortEntries_;  // texts of no or one byte: too short for pieces
  // Entries renamed after they were keyed, with their keys now: their
  // items in the lists are stale and passed over, and they are compared
  // one by one. staleBits_ marks them for the lists' walks.
  std::map<int32_t, Keys> changed_;
  std::vector<uint64_t> staleBits_;

  // The build in progress.
  Stage stage_ = Stage::kComplete;
  TextOf textOf_;
  std::map<int32_t, std::string> givenTexts_;  // changeText before the entry was keyed
  int32_t nextEntry_ = 1;                      // the next entry to key or to place
};

}  // namespace kinlex
