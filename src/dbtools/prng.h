// A small pseudo-random generator (splitmix64) whose output depends on the
// seed alone, so a generated database is the same on every machine and with
// every standard library.
#pragma once

#include <cstdint>

namespace kinlex::dbtools {

class Prng {
 public:
  explicit Prng(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A value in 0..bound-1 (bound > 0). The slight bias of the modulo does
  // not matter for test data and keeps the result easy to reproduce.
  uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }

  // True with the given chance in per mille.
  bool chance(uint32_t perMille) { return below(1000) < perMille; }

  uint8_t byte() { return static_cast<uint8_t>(next() >> 56); }

 private:
  uint64_t state_;
};

}  // namespace kinlex::dbtools
