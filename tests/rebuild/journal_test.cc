#include "rebuild/journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

TEST(JournalTest, EncodedJournalReadsBackAndEveryAlteredByteIsCaught) {
  ReplacementJournal plan;
  plan.newFileSizes = {1376256, 92, 28};
  const std::string text = encodeJournal(plan);
  ReplacementJournal read;
  ASSERT_TRUE(decodeJournal(text, &read));
  EXPECT_EQ(read.newFileSizes, plan.newFileSizes);
  for (size_t i = 0; i < text.size(); ++i) {
    std::string altered = text;
    altered[i] = static_cast<char>(altered[i] ^ 0x04);
    EXPECT_FALSE(decodeJournal(altered, &read)) << "byte " << i;
    EXPECT_FALSE(decodeJournal(text.substr(0, i), &read)) << "cut at " << i;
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
