#include "platform/content_checksum.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KINLEX_VECTOR_CHECKSUM 1
#endif

namespace kinlex {
namespace {

using Checksum = ContentChecksum;

// One lane at a time: what the vector instructions compute, for a
// processor without them. The lanes are held in locals while the stripes
// go in: left in memory, each would be written back and read again after
// every word (the bytes might be the lanes' own, for all the compiler
// knows).
size_t addStripesOneLaneAtATime(uint64_t* lanes, size_t round, const unsigned char* p, size_t count) {
  uint64_t lane[Checksum::kLanes];
  std::memcpy(lane, lanes, sizeof lane);
  for (; count > 0; --count, p += Checksum::kStripe) {
    const uint64_t* keys = Checksum::kStripeKeys + round;
    for (size_t j = 0; j < Checksum::kLanes; j += 2) {
      const uint64_t first = Checksum::wordAt(p + 8 * j);
      const uint64_t second = Checksum::wordAt(p + 8 * j + 8);
      const uint64_t mixedFirst = first ^ keys[j];
      const uint64_t mixedSecond = second ^ keys[j + 1];
      lane[j] += (mixedFirst & 0xFFFFFFFFu) * (mixedFirst >> 32) + second;
      lane[j + 1] += (mixedSecond & 0xFFFFFFFFu) * (mixedSecond >> 32) + first;
    }
    if (++round == Checksum::kRound) {
      for (size_t j = 0; j < Checksum::kLanes; ++j) {
        lane[j] ^= lane[j] >> 47;
        lane[j] ^= Checksum::kStirKeys[j];
        lane[j] *= Checksum::kStirFactor;
      }
      round = 0;
    }
  }
  std::memcpy(lanes, lane, sizeof lane);
  return round;
}

#ifdef KINLEX_VECTOR_CHECKSUM

[[gnu::target("avx2")]] __m256i load(const void* at) { return _mm256_loadu_si256(static_cast<const __m256i*>(at)); }

// Four lanes as stir does them; lane * factor in 64 bits is the low half's
// product and the high half's moved up.
[[gnu::target("avx2")]] __m256i stirred(__m256i lane, const uint64_t* keys) {
  const __m256i factor = _mm256_set1_epi64x(static_cast<long long>(Checksum::kStirFactor));
  lane = _mm256_xor_si256(lane, _mm256_srli_epi64(lane, 47));
  lane = _mm256_xor_si256(lane, load(keys));
  const __m256i upper = _mm256_mul_epu32(_mm256_srli_epi64(lane, 32), factor);
  return _mm256_add_epi64(_mm256_mul_epu32(lane, factor), _mm256_slli_epi64(upper, 32));
}

// Four lanes to a register: the multiply of the low 32 bits of each
// 64-bit part is the product of the halves once the high half is moved
// down, and swapping the two parts of each 128 bits adds each word to the
// lane beside its own. The words are the host's order, little-endian on
// every processor that has these instructions.
[[gnu::target("avx2")]] size_t addStripesInVectors(uint64_t* lanes, size_t round, const unsigned char* p,
                                                   size_t count) {
  __m256i low = load(lanes);
  __m256i high = load(lanes + 4);
  for (; count > 0; --count, p += Checksum::kStripe) {
    const __m256i dataLow = load(p);
    const __m256i dataHigh = load(p + 32);
    const __m256i mixedLow = _mm256_xor_si256(dataLow, load(Checksum::kStripeKeys + round));
    const __m256i mixedHigh = _mm256_xor_si256(dataHigh, load(Checksum::kStripeKeys + round + 4));
    const __m256i productLow = _mm256_mul_epu32(mixedLow, _mm256_srli_epi64(mixedLow, 32));
    const __m256i productHigh = _mm256_mul_epu32(mixedHigh, _mm256_srli_epi64(mixedHigh, 32));
    low = _mm256_add_epi64(low, _mm256_add_epi64(productLow, _mm256_shuffle_epi32(dataLow, 0x4E)));
    high = _mm256_add_epi64(high, _mm256_add_epi64(productHigh, _mm256_shuffle_epi32(dataHigh, 0x4E)));
    if (++round == Checksum::kRound) {
      low = stirred(low, Checksum::kStirKeys);
      high = stirred(high, Checksum::kStirKeys + 4);
      round = 0;
    }
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), low);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), high);
  return round;
}

// Two lanes to a register, as addStripesInVectors does four: the
// instructions every 64-bit x86 processor has.
__m128i load2(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

size_t addStripesInPairs(uint64_t* lanes, size_t round, const unsigned char* p, size_t count) {
  __m128i lane[4];
  for (size_t k = 0; k < 4; ++k) lane[k] = load2(lanes + 2 * k);
  const __m128i factor = _mm_set1_epi64x(static_cast<long long>(Checksum::kStirFactor));
  for (; count > 0; --count, p += Checksum::kStripe) {
    for (size_t k = 0; k < 4; ++k) {
      const __m128i data = load2(p + 16 * k);
      const __m128i mixed = _mm_xor_si128(data, load2(Checksum::kStripeKeys + round + 2 * k));
      const __m128i product = _mm_mul_epu32(mixed, _mm_srli_epi64(mixed, 32));
      lane[k] = _mm_add_epi64(lane[k], _mm_add_epi64(product, _mm_shuffle_epi32(data, 0x4E)));
    }
    if (++round == Checksum::kRound) {
      for (size_t k = 0; k < 4; ++k) {
        __m128i stirred = _mm_xor_si128(lane[k], _mm_srli_epi64(lane[k], 47));
        stirred = _mm_xor_si128(stirred, load2(Checksum::kStirKeys + 2 * k));
        const __m128i upper = _mm_mul_epu32(_mm_srli_epi64(stirred, 32), factor);
        lane[k] = _mm_add_epi64(_mm_mul_epu32(stirred, factor), _mm_slli_epi64(upper, 32));
      }
      round = 0;
    }
  }
  for (size_t k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 2 * k), lane[k]);
  return round;
}

bool processorHasVectors() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#else

bool processorHasVectors() { return false; }

#endif

std::atomic<size_t> widestWanted{4};

}  // namespace

bool ContentChecksum::limitLanesAtOnce(size_t lanes) {
  widestWanted.store(lanes, std::memory_order_relaxed);
#ifdef KINLEX_VECTOR_CHECKSUM
  return lanes <= 2 || processorHasVectors();
#else
  return lanes <= 1;
#endif
}

size_t ContentChecksum::addStripes(uint64_t* lanes, size_t round, const unsigned char* p, size_t count) {
  if (count == 0) return round;
#ifdef KINLEX_VECTOR_CHECKSUM
  const size_t widest = widestWanted.load(std::memory_order_relaxed);
  if (widest >= 4 && processorHasVectors()) return addStripesInVectors(lanes, round, p, count);
  if (widest >= 2) return addStripesInPairs(lanes, round, p, count);
#endif
  return addStripesOneLaneAtATime(lanes, round, p, count);
}

}  // namespace kinlex
