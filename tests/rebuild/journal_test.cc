/*
 * Checks the replacement journal first as text, then as a file. The first test encodes a plan,
 * decodes it and then feeds the decoder damaged copies of the same text. The second takes a plan
 * through writing, reading, damage and removal in a temporary directory, each step building on the
 * one before.
 */
#include "rebuild/journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

TEST(JournalTest, EncodedJournalReadsBackAndEveryAlteredByteIsCaught) {
  // Without and with the first originals to be made.
  ReplacementJournal plain;
  plain.newFileSizes = {1376256, 92, 28};
  ReplacementJournal withOriginals = plain;
  withOriginals.makesOriginals = true;
  withOriginals.originalSizes = {1376277, 184, 56};
  // The last device is the largest unsigned 64-bit value, which a signed field could not carry.
  withOriginals.originalDevices = {2049, 0, 18446744073709551615u};
  withOriginals.originalInodes = {131073, 7, 1};
  for (const ReplacementJournal& plan : {plain, withOriginals}) {
    SCOPED_TRACE(plan.makesOriginals ? "with the first originals" : "without");
    const std::string text = encodeJournal(plan);
    ReplacementJournal read;
    ASSERT_TRUE(decodeJournal(text, &read));
    EXPECT_EQ(read.newFileSizes, plan.newFileSizes);
    EXPECT_EQ(read.makesOriginals, plan.makesOriginals);
    EXPECT_EQ(read.originalSizes, plan.originalSizes);
    EXPECT_EQ(read.originalDevices, plan.originalDevices);
    EXPECT_EQ(read.originalInodes, plan.originalInodes);
    EXPECT_EQ(text.find("MARR2.ORG 56 18446744073709551615 1\n") != std::string::npos, plan.makesOriginals) << text;
    for (size_t i = 0; i < text.size(); ++i) {
      std::string altered = text;
      // One flipped bit gives a different byte at each position. Digits 0 to 7 stay digits ('1'
      // becomes '5'), so the form of the text alone does not give the change away.
      altered[i] = static_cast<char>(altered[i] ^ 0x04);
      EXPECT_FALSE(decodeJournal(altered, &read)) << "byte " << i;
      // The cuts run from the empty text to one that lacks just its last byte.
      EXPECT_FALSE(decodeJournal(text.substr(0, i), &read)) << "cut at " << i;
    }
  }
}

TEST(JournalTest, WrittenJournalIsReadBackAndRemoved) {
  testing::TempDir dir;
  const std::string dataPath = testing::dosDirectory(dir.path());
  auto fs = makeHostFileSystem("/");
  ReplacementJournal plan;
  plan.newFileSizes = {105, 368, 84};
  ReplacementJournal read;
  EXPECT_EQ(readJournal(*fs, dataPath, &read), JournalRead::Absent);
  ASSERT_EQ(writeJournal(*fs, dataPath, plan), 0);
  EXPECT_FALSE(dir.exists(kJournalDraftFile));
  ASSERT_EQ(readJournal(*fs, dataPath, &read), JournalRead::Read);
  EXPECT_EQ(read.newFileSizes, plan.newFileSizes);
  dir.write(kJournalFile, std::string(5000, 'x'));
  EXPECT_EQ(readJournal(*fs, dataPath, &read), JournalRead::Damaged);
  ASSERT_EQ(removeJournal(*fs, dataPath), 0);
  EXPECT_FALSE(dir.exists(kJournalFile));
}

}  // namespace
}  // namespace kinlex
