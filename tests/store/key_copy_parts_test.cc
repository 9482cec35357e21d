#include "store/key_copy_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/work_threads.h"

namespace kinlex {
namespace {

class KeyCopyPartsTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override { setWorkThreadLimit(GetParam()); }
  void TearDown() override { setWorkThreadLimit(4); }
};

// Every position is copied exactly once, whatever the count and the
// threads: counts round the size of a part and the largest table.
TEST_P(KeyCopyPartsTest, EveryPositionIsCopiedOnce) {
  for (const uint32_t count : {0u, 1u, kKeysPerCopyPart - 1, kKeysPerCopyPart, kKeysPerCopyPart + 1,
                               2 * kKeysPerCopyPart + 7, 65535u}) {
    std::unique_ptr<std::atomic<uint32_t>[]> copied(new std::atomic<uint32_t>[count + 1]);
    for (uint32_t k = 0; k <= count; ++k) copied[k] = 0;
    std::atomic<uint32_t> calls{0};
    std::atomic<bool> outside{false};
    copyKeysInParts(count, [&](uint32_t from, uint32_t to) {
      ++calls;
      if (from > to || to > count) {
        outside = true;
        return;
      }
      for (uint32_t k = from; k < to; ++k) ++copied[k];
    });
    ASSERT_FALSE(outside.load()) << "count " << count;
    for (uint32_t k = 0; k < count; ++k) ASSERT_EQ(copied[k].load(), 1u) << "count " << count << " position " << k;
    EXPECT_EQ(copied[count].load(), 0u) << "count " << count;
    // A range that fits one part is copied by the caller in one call.
    if (count <= kKeysPerCopyPart) {
      EXPECT_EQ(calls.load(), 1u) << "count " << count;
    }
  }
}

// A long range is shared out: on four threads more than one thread copies.
TEST(KeyCopyPartsSharingTest, ALongRangeIsCopiedOnSeveralThreads) {
  setWorkThreadLimit(4);
  if (workThreadCount() < 2) GTEST_SKIP() << "one processor";
  std::mutex held;
  std::set<std::thread::id> copiers;
  std::atomic<bool> go{false};
  copyKeysInParts(8 * kKeysPerCopyPart, [&](uint32_t, uint32_t) {
    {
      const std::lock_guard<std::mutex> lock(held);
      copiers.insert(std::this_thread::get_id());
      if (copiers.size() >= 2) go = true;
    }
    // Each part waits a little for another thread to come, so that one
    // fast thread cannot take every part before the others wake.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!go && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  });
  EXPECT_GE(copiers.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Threads, KeyCopyPartsTest, ::testing::Values(1u, 4u));

}  // namespace
}  // namespace kinlex
