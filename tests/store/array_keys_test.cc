// The key comparison and the packed keys of the sort against the rule they
// stand for, byte by byte: every byte value in every place of a key, with
// and without folding, ascending and descending.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "store/array_keys.h"
#include "store/packed_keys.h"

namespace kinlex {
namespace {

constexpr uint32_t kLength = 19;  // two whole words and a part word

// The plain reference that both fast forms are held to: the first byte that differs decides,
// compared unsigned and after folding. Descending only turns the sign round, so equal keys give 0
// either way.
int byRule(const KeyRule& rule, const uint8_t* a, const uint8_t* b) {
  for (uint32_t i = 0; i < rule.length; ++i) {
    uint8_t ca = a[rule.offset + i];
    uint8_t cb = b[rule.offset + i];
    if (rule.foldCase && ca >= 'A' && ca <= 'Z') ca = static_cast<uint8_t>(ca + 32);
    if (rule.foldCase && cb >= 'A' && cb <= 'Z') cb = static_cast<uint8_t>(cb + 32);
    if (ca != cb) return (ca < cb ? -1 : 1) * (rule.descending ? -1 : 1);
  }
  return 0;
}

// Only the sign of compareKeys is compared with the reference, so its result may have any size.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Compares the packed words as unsigned numbers, first word first, and never looks at the
// descending flag. The packing itself must therefore carry both the direction and the folding. The
// arrays hold up to 4 words; a key of 19 bytes needs 3.
int packedOrder(const KeyRule& rule, const uint8_t* a, const uint8_t* b) {
  const uint32_t words = packedKeyWords(rule);
  std::array<uint64_t, 4> pa{};
  std::array<uint64_t, 4> pb{};
  packKey(rule, a, words, pa.data());
  packKey(rule, b, words, pb.data());
  for (uint32_t w = 0; w < words; ++w)
    if (pa[w] != pb[w]) return pa[w] < pb[w] ? -1 : 1;
  return 0;
}

TEST(TextKeys, EveryByteInEveryPlaceOrdersAsTheRuleSays) {
  std::mt19937 random(5);
  int compared = 0;
  for (int fold = 0; fold < 2; ++fold) {
    for (int descending = 0; descending < 2; ++descending) {
      KeyRule rule;
      rule.offset = 1;
      rule.length = kLength;
      rule.foldCase = fold != 0;
      rule.descending = descending != 0;
      for (uint32_t place = 0; place < kLength; ++place) {
        for (int value = 0; value < 256; ++value) {
          std::array<uint8_t, kLength + 2> a{};
          std::array<uint8_t, kLength + 2> b{};
          // Both keys get the same filler, so only the byte at the tested place can decide the
          // order. The filler includes letters of both cases and the characters just outside the
          // letter ranges.
          for (uint32_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>("mAcZ@[`{"[random() % 8]);
          a[1 + place] = static_cast<uint8_t>(value);
          b[1 + place] = static_cast<uint8_t>(random() % 256);
          // About a quarter of the pairs differ only in the bit that separates upper and lower
          // case. 'A' and 'a' then compare equal when folding, while '@' and '`' must stay
          // different.
          if (random() % 4 == 0) b[1 + place] = static_cast<uint8_t>(value ^ 0x20);
          const int expected = byRule(rule, a.data(), b.data());
          ASSERT_EQ(sign(compareKeys(rule, a.data(), b.data())), expected) << place << " " << value;
          ASSERT_EQ(packedOrder(rule, a.data(), b.data()), expected) << place << " " << value;
          ++compared;
        }
      }
    }
  }
  // Two fold settings times two directions times 19 places times 256 values makes 19,456
  // comparisons, which confirms that no loop was cut short.
  EXPECT_EQ(compared, 4 * static_cast<int>(kLength) * 256);
}

TEST(TextKeys, FoldingAWordFoldsEachByteAlone) {
  for (int value = 0; value < 256; ++value) {
    // The neighbours sit at the edges of A to Z, and 0xC1 and 0xDA are 'A' and 'Z' with the top
    // bit set. They would expose a carry from one byte into the next, or a top bit that is
    // ignored.
    for (int neighbour : {0x00, 0x40, 0x41, 0x5A, 0x5B, 0x7F, 0x80, 0xC1, 0xDA, 0xFF}) {
      // The multiplication repeats the byte in all eight places, so 0x41 becomes
      // 0x4141414141414141.
      const uint64_t word = static_cast<uint64_t>(neighbour) * 0x0101010101010101u;
      for (int place = 0; place < 8; ++place) {
        const uint64_t at = static_cast<uint64_t>(value) << (place * 8);
        const uint64_t mixed = (word & ~(uint64_t{0xFF} << (place * 8))) | at;
        uint64_t expected = 0;
        for (int b = 0; b < 8; ++b)
          expected |= static_cast<uint64_t>(foldKeyByte(static_cast<uint8_t>(mixed >> (b * 8)))) << (b * 8);
        ASSERT_EQ(foldKeyWord(mixed), expected) << value << " " << neighbour << " " << place;
      }
    }
  }
}

}  // namespace
}  // namespace kinlex
