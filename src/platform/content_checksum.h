// The checksum a file's fingerprint holds (platform/file_fingerprint.h):
// 64 bits over every byte, in order. Fed a piece at a time, so a copy made
// in pieces can be checked against a fingerprint taken earlier.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kinlex {

// A 64-bit checksum that takes the bytes 64 at a time into eight 64-bit
// lanes, one word of 8 bytes to a lane. Each word, mixed with a key that
// depends on its lane and on the stripe's place in a round of 16 stripes,
// adds the product of its two 32-bit halves to its own lane and itself to
// the lane beside it; after every round each lane is stirred on its own (a
// shift, a key, a multiply, none of which loses a bit). So a byte changed
// always changes a lane, no later stripe or stirring can undo that, and
// the stripes' places count; the lanes, what is left of the bytes and
// their number are mixed into the result at the end. Several lanes go at
// once in the processor's vector instructions where it has them (the same
// value either way), faster than the bytes come from the page cache; the
// pieces the bytes come in do not change it.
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
      round_ = addStripes(lanes_, round_, stripe_, 1);
      pending_ = 0;
    }
    round_ = addStripes(lanes_, round_, bytes, n / kStripe);
    bytes += n / kStripe * kStripe;
    n %= kStripe;
    std::memcpy(stripe_, bytes, n);
    pending_ = n;
  }

  // Of the bytes added so far; more may be added after.
  uint64_t value() const {
    // Each step a one-to-one map of the lane for a given h, and of h for a
    // given lane: a change to one lane always changes h.
    uint64_t h = total_ * kPrime1;
    for (size_t k = 0; k < kLanes; ++k) h = rotate(h ^ step(0, lanes_[k] ^ kFinalKeys[k]), 27) * kPrime1 + kPrime4;
    size_t i = 0;
    for (; i + 8 <= pending_; i += 8) h = rotate(h ^ step(0, wordAt(stripe_ + i)), 27) * kPrime1 + kPrime4;
    for (; i < pending_; ++i) h = rotate(h ^ (stripe_[i] * kPrime5), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
  }

  uint64_t bytesAdded() const { return total_; }

  // The lanes taken at once at most: 4 (the default) in the widest vector
  // instructions the processor has, 2 in those every 64-bit x86 processor
  // has, 1 without them. Tests run each to compare. Returns whether the
  // processor has instructions for that many.
  static bool limitLanesAtOnce(size_t lanes);

  static constexpr size_t kStripe = 64;
  static constexpr size_t kLanes = kStripe / 8;
  static constexpr size_t kRound = 16;  // stripes between two stirrings
  // The key of lane j in the stripe at place r of its round is
  // kStripeKeys[r + j]; the stirring's of lane j kStirKeys[j].
  static constexpr uint64_t kStripeKeys[kRound + kLanes - 1] = {
      0xBE4BA423396CFEB8ull, 0x1CAD21F72C81017Cull, 0xDB979083E96DD4DEull, 0x1F67B3B7A4A44072ull,
      0x78E5C0CC4EE679CBull, 0x2172FFCC7DD05A82ull, 0x8E2443F7744608B8ull, 0x4C263A81E69035E0ull,
      0xCB00C391BB52283Cull, 0xA32E531B8B65D088ull, 0x4EF90DA297486471ull, 0xD8ACDEA946EF1938ull,
      0x3F349CE33F76FAA8ull, 0x1D4F0BC7C7BBDCF9ull, 0x3159B4CD4BE0518Aull, 0x647378D9C97E9FC8ull,
      0xC3EBD33483ACC5EAull, 0xEB6313FAFFA081C5ull, 0x49DAF0B751DD0D17ull, 0x9E68D429265516D3ull,
      0xFCA1477D58BE162Bull, 0xCE31D07AD1B8F88Full, 0x280416958F3ACB45ull};
  static constexpr uint64_t kStirKeys[kLanes] = {0x7E404BBBCAB67D68ull, 0xB3CCCAF1A1DBBC7Cull, 0x6FFD8CE2C3ED1A5Dull,
                                                  0x06D9C1E1D44D1C4Bull, 0x11A8913C7A33C0BFull, 0x32A90C3C26BF0F23ull,
                                                  0x8E7F8AC6D08A1E2Bull, 0x5C8ADFDC0AE1F2DDull};
  static constexpr uint64_t kStirFactor = 0x9E3779B1ull;  // odd, 32 bits: the vector multiply takes it

  // The 8 bytes at p as a word, little-endian whatever the host's order, so
  // that a file has one checksum; the stripes' words and the last bytes'
  // are read so alike.
  static uint64_t wordAt(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
  }

 private:
  static constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
  static constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
  static constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
  static constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
  static constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
  static constexpr uint64_t kFinalKeys[kLanes] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull,
                                                   0x589965CC75374CC3ull, 0x1D8E4E27C47D124Full, 0xD6E8FEB86659FD93ull,
                                                   0xA0B428DBE7037ED1ull, 0x78BD642FA0761D64ull};

  static uint64_t rotate(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }
  static uint64_t step(uint64_t lane, uint64_t input) { return rotate(lane + input * kPrime2, 31) * kPrime1; }

  // `count` stripes into the lanes, the first at place `round` of its
  // round; returns the place of the stripe after the last.
  static size_t addStripes(uint64_t* lanes, size_t round, const unsigned char* p, size_t count);

  uint64_t lanes_[kLanes] = {kPrime3, kPrime1, kPrime2, kPrime3 ^ kPrime4, kPrime4, kPrime2 ^ kPrime5,
                             kPrime5, kPrime1 ^ kPrime4};
  size_t round_ = 0;
  unsigned char stripe_[kStripe] = {};
  size_t pending_ = 0;
  uint64_t total_ = 0;
};

}  // namespace kinlex
