/*
 * Keeps texts back to back in one buffer beside an array of their end offsets. A text begins where
 * the one before it ends, so appending and clearing must change both members together.
 */
#include "run/text_list.h"

namespace kinlex {

TextList::TextList(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) push_back(text);
}

void TextList::reserve(size_t texts, size_t bytes) {
  ends_.reserve(texts);
  bytes_.reserve(bytes);
}

void TextList::push_back(std::string_view text) {
  bytes_.append(text);
  // Ends are kept in 32 bits, so the texts together must stay below 4 GiB.
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
}

void TextList::clear() {
  bytes_.clear();
  ends_.clear();
}

std::string_view TextList::operator[](size_t k) const {
  // After "ab" and "cde" ends_ is {2, 5}: text 1 begins at 2 and has 5 - 2 = 3 bytes. k must be
  // below size().
  const size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::string_view(bytes_).substr(begin, ends_[k] - begin);
}

bool TextList::operator==(const std::vector<std::string>& texts) const {
  if (texts.size() != size()) return false;
  for (size_t k = 0; k < size(); ++k)
    if ((*this)[k] != texts[k]) return false;
  return true;
}

}  // namespace kinlex
