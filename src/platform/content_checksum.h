// The checksum a file's fingerprint holds (platform/file_fingerprint.h):
// 64 bits over every byte, in order. Fed a piece at a time, so a copy made
// in pieces can be checked against a fingerprint taken earlier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kinlex {

// A 64-bit checksum that takes the bytes 64 at a time in four independent
// lanes, each folding 16 bytes into its state with one 64 x 64 -> 128-bit
// multiply (the state mixed into one factor, so the lane's history and the
// bytes' places count), so it runs at several times the speed the bytes
// come from the page cache; every byte and its place change the result,
// and the pieces the bytes come in do not.
class ContentChecksum {
 public:
  void add(const unsigned char* bytes, size_t n) {
    total_ += n;
    if (pending_ > 0) {
      const size_t take = n < kStripe - pending_ ? n : kStripe - pending_;
      std::memcpy(stripe_ + pending_, bytes, take);
      pending_ += take;
      bytes += take;
      n -= take;
      if (pending_ < kStripe) return;
      addStripes(stripe_, 1);
      pending_ = 0;
    }
    addStripes(bytes, n / kStripe);
    bytes += n / kStripe * kStripe;
    n %= kStripe;
    std::memcpy(stripe_, bytes, n);
    pending_ = n;
  }

  // Of the bytes added so far; more may be added after.
  uint64_t value() const {
    uint64_t h;
    if (total_ >= kStripe) {
      h = rotate(lanes_[0], 1) + rotate(lanes_[1], 7) + rotate(lanes_[2], 12) + rotate(lanes_[3], 18);
      for (uint64_t lane : lanes_) h = (h ^ step(0, lane)) * kPrime1 + kPrime4;
    } else {
      h = kPrime5;
    }
    h += total_;
    size_t i = 0;
    for (; i + 8 <= pending_; i += 8) h = rotate(h ^ step(0, word(stripe_ + i)), 27) * kPrime1 + kPrime4;
    for (; i < pending_; ++i) h = rotate(h ^ (stripe_[i] * kPrime5), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
  }

  uint64_t bytesAdded() const { return total_; }

 private:
  static constexpr size_t kStripe = 64;
  static constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
  static constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
  static constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
  static constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
  static constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
  // The constants mixed into the two factors, the same for every lane
  // (the lanes start apart): with a pair per lane the compiler runs out of
  // registers and each multiply's result goes through memory.
  static constexpr uint64_t kFirstKey = 0xA0761D6478BD642Full;
  static constexpr uint64_t kSecondKey = 0xE7037ED1A0B428DBull;

  static uint64_t rotate(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }
  static uint64_t step(uint64_t lane, uint64_t input) { return rotate(lane + input * kPrime2, 31) * kPrime1; }
  // Little-endian, whatever the host's order, so a file has one checksum.
  static uint64_t word(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
  }

  // 16 bytes into one lane: the product of the state with the first word
  // and the second word, folded to 64 bits. The first factor is added back,
  // so a second factor of 0 or 1 still leaves the history in the state.
  static uint64_t fold(uint64_t state, const unsigned char* p) {
    __extension__ using Wide = unsigned __int128;
    const uint64_t x = state ^ word(p) ^ kFirstKey;
    const Wide product = Wide{x} * (word(p + 8) ^ kSecondKey);
    return (static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64)) + x;
  }

  // The lanes are held in locals while the stripes go in: stored in the
  // object, each would be written back and read again after every stripe
  // (the bytes might be the object's own, for all the compiler knows). Out
  // of line, because inlined into the reading loop the compiler has too few
  // registers left and sends each product through memory.
  [[gnu::noinline]] void addStripes(const unsigned char* p, size_t count) {
    uint64_t lane0 = lanes_[0];
    uint64_t lane1 = lanes_[1];
    uint64_t lane2 = lanes_[2];
    uint64_t lane3 = lanes_[3];
    for (; count > 0; --count, p += kStripe) {
      lane0 = fold(lane0, p);
      lane1 = fold(lane1, p + 16);
      lane2 = fold(lane2, p + 32);
      lane3 = fold(lane3, p + 48);
    }
    lanes_[0] = lane0;
    lanes_[1] = lane1;
    lanes_[2] = lane2;
    lanes_[3] = lane3;
  }

  uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  unsigned char stripe_[kStripe] = {};
  size_t pending_ = 0;
  uint64_t total_ = 0;
};

}  // namespace kinlex
