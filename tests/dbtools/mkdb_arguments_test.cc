/*
 * Checks how a command line becomes a MkdbArguments: parseMkdbArguments returns 0 and fills the
 * structure, or returns -1 and gives a reason in the problem text. The tests cover the defaults,
 * options in both spellings, and malformed lines.
 */
#include "dbtools/mkdb_arguments.h"

#include <gtest/gtest.h>

namespace kinlex::dbtools {
namespace {

TEST(ParseMkdbArguments, DefaultsWithTheDirectoryAlone) {
  MkdbArguments args;
  std::string problem;
  ASSERT_EQ(parseMkdbArguments({"db"}, args, problem), 0) << problem;
  EXPECT_EQ(args.directory, "db");
  EXPECT_EQ(args.settings.nameCount, 300);
  EXPECT_EQ(args.settings.individualCount, 500);
  EXPECT_EQ(args.settings.marriageCount, 200);
  EXPECT_EQ(args.settings.seed, 1u);
  EXPECT_EQ(args.settings.rootNumber, 1);
  EXPECT_EQ(args.settings.strayReferences, 0);
  EXPECT_FALSE(args.force);
}

TEST(ParseMkdbArguments, TakesEveryOptionInAnyOrderAndBothForms) {
  MkdbArguments args;
  std::string problem;
  // The seed is 2^64 - 1, the largest unsigned 64-bit value, which a signed conversion could not
  // hold. The directory stands between options, so it must be recognised without relying on its
  // position.
  ASSERT_EQ(parseMkdbArguments({"--names", "65535", "--seed=18446744073709551615", "out/db", "--individuals=0",
                                "--marriages", "7", "--root-number", "3", "--stray-references=2", "--force"},
                               args, problem),
            0)
      << problem;
  EXPECT_EQ(args.directory, "out/db");
  EXPECT_EQ(args.settings.nameCount, 65535);
  EXPECT_EQ(args.settings.seed, 18446744073709551615u);
  EXPECT_EQ(args.settings.individualCount, 0);
  EXPECT_EQ(args.settings.marriageCount, 7);
  EXPECT_EQ(args.settings.rootNumber, 3);
  EXPECT_EQ(args.settings.strayReferences, 2);
  EXPECT_TRUE(args.force);
}

TEST(ParseMkdbArguments, RefusesMalformedCommandLines) {
  // Each line has a single defect. 2147483648 is 2^31, one more than int32_t can hold, and
  // 18446744073709551616 is 2^64, one above the largest seed.
  const std::vector<std::vector<std::string>> bad = {
      {},                                    // no directory
      {"a", "b"},                            // two directories
      {"db", "--names"},                     // value missing
      {"db", "--names", "-5"},               // sign
      {"db", "--names", "12x"},              // trailing garbage
      {"db", "--names", ""},                 // empty
      {"db", "--individuals", "2147483648"},  // beyond 32 bits
      {"db", "--seed", "18446744073709551616"},  // beyond 64 bits
      {"db", "--colour", "red"},             // unknown option
  };
  for (const auto& line : bad) {
    // Declared inside the loop so that a message from the previous line cannot satisfy the check
    // for a reason.
    MkdbArguments args;
    std::string problem;
    EXPECT_EQ(parseMkdbArguments(line, args, problem), -1) << ::testing::PrintToString(line);
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
}  // namespace kinlex::dbtools
