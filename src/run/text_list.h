// Many short texts kept one after another in one buffer: the names a run
// drops as unused, up to some 65,000 of them, for the record of the run. A
// std::string each would take 32 bytes a name however short; here a name
// takes its own length and four bytes for where it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kinlex {

class TextList {
 public:
  TextList() = default;
  TextList(std::initializer_list<std::string_view> texts);

  // Room for `texts` texts of `bytes` bytes in all, had at once.
  void reserve(size_t texts, size_t bytes);
  void push_back(std::string_view text);
  void clear();

  bool empty() const { return ends_.empty(); }
  size_t size() const { return ends_.size(); }
  std::string_view operator[](size_t k) const;

  class const_iterator {
   public:
    const_iterator(const TextList* list, size_t k) : list_(list), k_(k) {}
    std::string_view operator*() const { return (*list_)[k_]; }
    const_iterator& operator++() {
      ++k_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return k_ == other.k_; }

   private:
    const TextList* list_;
    size_t k_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The same texts in the same order.
  bool operator==(const std::vector<std::string>& texts) const;

 private:
  std::string bytes_;           // the texts one after another
  std::vector<uint32_t> ends_;  // where each text ends in bytes_
};

}  // namespace kinlex
