// The names of a table indexed for the question "which other names sound
// or look like this one": the same American Soundex code, a Daitch-Mokotoff
// code in common, or an edit distance of 1 on the case-folded text (2 when
// the asking name has 8 or more characters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kinlex {

// The most edits a name of this case-folded text allows between itself
// and a name that looks like it.
int alikeEditLimit(std::string_view foldedText);

class SoundAlikeIndex {
 public:
  SoundAlikeIndex() = default;
  // texts[k] is the text of entry k (PC character set, blanks after it
  // allowed); texts[0] stands for no entry and is never found.
  explicit SoundAlikeIndex(const std::vector<std::string>& texts);

  int32_t entryCount() const { return static_cast<int32_t>(entries_.size()) - 1; }
  // The entry's text changed (a rename): it is asked and found by the new one.
  void changeText(int32_t entry, std::string_view text);
  // The other entries alike to the entry, ascending. Nothing for an entry
  // outside 1..entryCount().
  std::vector<int32_t> alikes(int32_t entry) const;

 private:
  struct Keys {
    std::string folded;
    std::string soundex;
    std::vector<std::string> dmCodes;
  };
  static Keys keysOf(std::string_view text);
  bool alike(const Keys& asking, const Keys& other) const;
  void addPostings(int32_t entry);

  std::vector<Keys> entries_;
  // Sorted: the hash of a key (a code or a text with some letters left
  // out) in the high bits, the entry in the low 20 bits.
  std::vector<uint64_t> postings_;
  // By the top kDirectoryBits of a posting: where its postings begin (one
  // more at the end), so a lookup reads a few postings, not a search's worth.
  std::vector<uint32_t> directory_;
  std::vector<int32_t> changed_;  // entries whose texts changed after the build
};

}  // namespace kinlex
