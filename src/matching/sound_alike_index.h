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
// steps key the entries in order, then sort the postings and index them;
// however the build is cut into steps, the finished index is the same.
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

  int32_t entryCount() const { return static_cast<int32_t>(entries_.size()) - 1; }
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

 private:
  struct Keys {
    std::string folded;
    uint32_t soundex = 0;  // its four characters packed; 0 for none
    // Its Daitch-Mokotoff codes (six digits, each as its number) are
    // dmCodes_[dmFirst, dmFirst + dmCount).
    uint32_t dmFirst = 0;
    uint32_t dmCount = 0;
  };
  enum class Stage : uint8_t { kDirectory, kKeys, kSumBuckets, kPostingRoom, kPlacePostings, kSortBuckets, kComplete };

  Keys keysOf(std::string_view text);
  bool alike(const Keys& asking, const Keys& other) const;
  template <typename Found>
  void forEachPosting(const Keys& keys, Found found) const;
  void step();
  void growDirectory();
  void keyNextEntry();
  void sumBuckets();
  void growPostingRoom();
  void placePostings();
  void sortBuckets();

  std::vector<Keys> entries_;
  // The Daitch-Mokotoff codes of all keys, one list rather than one for each
  // entry; a renamed entry's new codes are added at the end.
  std::vector<uint32_t> dmCodes_;
  // By the top kDirectoryBits of a key's hash, its bucket: where the
  // bucket's postings begin in postings_ (one more at the end), so a lookup
  // reads a few postings, not a search's worth.
  std::vector<uint32_t> directory_;
  // Bucket by bucket, each sorted: the next bits of a key's hash in the
  // high bits, the entry in the low 20 bits.
  std::vector<uint32_t> postings_;
  std::vector<int32_t> changed_;  // entries whose texts changed after they were keyed

  // The build in progress. The postings are counted into the directory as
  // the entries are keyed, then placed from the same keys into their
  // buckets (no second list for a sort), then each bucket is sorted.
  Stage stage_ = Stage::kComplete;
  TextOf textOf_;
  std::map<int32_t, std::string> givenTexts_;  // changeText before the entry was keyed
  std::map<int32_t, Keys> countedKeys_;        // keys counted, then changed before their postings were placed
  int32_t nextEntry_ = 1;                      // the next entry to key or to place
  size_t position_ = 0;                        // where the current stage is
};

}  // namespace kinlex
