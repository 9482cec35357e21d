/*
 * Pins down the byte-level rules of the record formats: reading a count from a header, two-byte
 * references, deletion marks, value fields and the text of a name record. Two table-driven suites
 * feed field patterns through one assertion each, and the other tests build their own small
 * buffers. No state is shared, so the tests can run in any order. Writers are checked against
 * literal bytes, and the name header is also read back through the count parser.
 */
#include "layout/formats.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

namespace kinlex {
namespace {

// Fills everything outside the count field with 'Z', apart from the '#' in byte 1, so the field's
// neighbours hold no digits. A shorter field is padded with blanks to ten characters and a longer
// one is cut there.
std::vector<uint8_t> headerWithCountField(const std::string& field) {
  std::vector<uint8_t> header(kNameRecordLength, 'Z');
  header[0] = '#';
  for (size_t i = 0; i < 10; ++i) header[1 + i] = i < field.size() ? field[i] : ' ';
  return header;
}

struct HeaderCase {
  const char* field;  // the 10 characters of bytes 2-11
  int32_t count;
};

class HeaderCountTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCountTest, ReadsCountFromBytesTwoToEleven) {
  auto header = headerWithCountField(GetParam().field);
  EXPECT_EQ(parseHeaderCount(header.data(), static_cast<int>(header.size())), GetParam().count)
      << "field \"" << GetParam().field << "\"";
}

// The count is the first run of digits after leading blanks: "  12x" gives 12 and " 1 2" gives 1.
// No digits give 0, a plus sign is accepted, and a negative number gives 0. 9999999999 does not
// fit in int32_t and is held at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderCountTest,
    ::testing::Values(HeaderCase{"       500", 500}, HeaderCase{"500       ", 500},
                      HeaderCase{"   42     ", 42}, HeaderCase{"0000000007", 7},
                      HeaderCase{"          ", 0}, HeaderCase{"abc       ", 0},
                      HeaderCase{"  12x     ", 12}, HeaderCase{" 1 2      ", 1},
                      HeaderCase{"+9        ", 9}, HeaderCase{"-5        ", 0},
                      HeaderCase{"2147483647", 2147483647},
                      HeaderCase{"9999999999", 2147483647}, HeaderCase{"65536     ", 65536}));

TEST(HeaderCount, IgnoresByteOneAndBytesBehindEleven) {
  // Digits in byte 1 or from byte 12 on are not part of the count.
  std::vector<uint8_t> header(kNameRecordLength, '9');
  // Indexes 1 to 10 are bytes 2 to 11, so the 3 at index 5 is the field's only digit, with a 9
  // directly on either side of the field.
  for (int i = 1; i <= 10; ++i) header[i] = ' ';
  header[5] = '3';
  EXPECT_EQ(parseHeaderCount(header.data(), kNameRecordLength), 3);
}

TEST(HeaderCount, ShortHeaderReadsOnlyWhatIsThere) {
  const uint8_t header[] = {' ', '4', '2'};
  EXPECT_EQ(parseHeaderCount(header, 3), 42);
}

TEST(ReadRef, ReadsUnsignedLowByteFirstAtAnyOffset) {
  // Offset 1 gives 0x34 + 0x12 * 256 = 0x1234, and the odd offsets show that no alignment is
  // needed.
  const uint8_t record[] = {0xAA, 0x34, 0x12, 0xFF, 0x80};
  EXPECT_EQ(readRef(record, 1), 0x1234);
  EXPECT_EQ(readRef(record, 3), 0x80FF);  // high bit set: 33023, not negative
  uint8_t out[2];
  encodeWord(0x80FF, out);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0x80);
}

TEST(DeletedMark, OnlyUpperCaseDMarksDeleted) {
  uint8_t individual[kIndividualRecordLength] = {};
  uint8_t marriage[kMarriageRecordLength] = {};
  // The same buffers are used for both letters, so the mark byte alone decides the result.
  individual[kIndividualDeletedMark] = 'd';
  marriage[kMarriageDeletedMark] = 'd';
  EXPECT_FALSE(isDeletedIndividual(individual));
  EXPECT_FALSE(isDeletedMarriage(marriage));
  individual[kIndividualDeletedMark] = 'D';
  marriage[kMarriageDeletedMark] = 'D';
  EXPECT_TRUE(isDeletedIndividual(individual));
  EXPECT_TRUE(isDeletedMarriage(marriage));
}

// The field is changed in place, so both vectors must have the same length.
struct ValueCase {
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
};

class ValueFieldTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueFieldTest, ClearsOnlyTheExactPatterns) {
  std::vector<uint8_t> field = GetParam().before;
  normalizeValueField(field.data(), static_cast<int>(field.size()));
  EXPECT_EQ(field, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ValueFieldTest,
    ::testing::Values(ValueCase{{0, 0, 0, 2}, {0, 0, 0, 0}}, ValueCase{{0, 0, 2}, {0, 0, 0}},
                      ValueCase{{0, 0, 0, 1}, {0, 0, 0, 1}}, ValueCase{{2, 0, 0, 0}, {2, 0, 0, 0}},
                      ValueCase{{0, 0, 2, 0}, {0, 0, 2, 0}}, ValueCase{{1, 0, 0, 2}, {1, 0, 0, 2}},
                      ValueCase{{0, 0, 3}, {0, 0, 3}}, ValueCase{{0, 2, 0}, {0, 2, 0}},
                      ValueCase{{0, 0, 0, 0}, {0, 0, 0, 0}}));

// Against the rule spelt out: every three-byte field, and every four-byte
// field that differs from the pattern 0,0,0,2 in at most one byte; other
// lengths are left alone.
TEST(ValueField, EveryFieldOfThreeAndEveryNearMissOfFour) {
  // Takes the field by value, so the caller's copy still holds the input for the call under test.
  const auto expected = [](std::vector<uint8_t> field) {
    const std::vector<uint8_t> four = {0, 0, 0, 2};
    const std::vector<uint8_t> three = {0, 0, 2};
    if (field == four || field == three) std::fill(field.begin(), field.end(), 0);
    return field;
  };
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    uint8_t field[3] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    const uint8_t last = v == 2 ? 0 : field[2];  // only 0,0,2 changes, to 0,0,0
    normalizeValueField(field, 3);
    // A plain comparison keeps 16,777,216 rounds cheap, and FAIL leaves the test at the first
    // mismatch.
    if (field[0] != static_cast<uint8_t>(v >> 16) || field[1] != static_cast<uint8_t>(v >> 8) || field[2] != last)
      FAIL() << "three bytes " << v;
  }
  for (int at = 0; at < 4; ++at) {
    for (int b = 0; b < 256; ++b) {
      std::vector<uint8_t> field = {0, 0, 0, 2};
      field[static_cast<size_t>(at)] = static_cast<uint8_t>(b);
      // Must be worked out before the call, which overwrites the field.
      const std::vector<uint8_t> want = expected(field);
      normalizeValueField(field.data(), 4);
      EXPECT_EQ(field, want) << "byte " << at << " = " << b;
    }
  }
  // Zeros ending in a 2 resemble the patterns, so only the length keeps these fields unchanged.
  for (const int length : {1, 2, 5}) {
    std::vector<uint8_t> field(static_cast<size_t>(length), 0);
    field.back() = 2;
    const std::vector<uint8_t> before = field;
    normalizeValueField(field.data(), length);
    EXPECT_EQ(field, before) << length << " bytes";
  }
}

TEST(NameHeader, SevenNames) {
  auto header = composeNameHeader(7);
  // The count starts at index 1, left-aligned in ten characters, and a 0 follows at index 11 in a
  // second field of ten.
  EXPECT_EQ(std::string(header.begin(), header.end()), " 7         0         ");
}

TEST(NameHeader, FourDigitCountAndItsOwnReading) {
  auto header = composeNameHeader(1234);
  EXPECT_EQ(std::string(header.begin(), header.end()), " 1234      0         ");
  EXPECT_EQ(parseHeaderCount(header.data(), kNameRecordLength), 1234);
}

TEST(NameRecordText, EndsAtFirstZeroOrTakesAllSeventeen) {
  uint8_t record[kNameRecordLength] = {};
  std::memcpy(record + 2, "Smith", 5);
  record[19] = 'X';  // right link byte, never part of the text
  EXPECT_EQ(nameRecordText(record), "Smith");
  // Fills indexes 2 to 18 without a zero, so only the limit of 17 keeps the 'X' at index 19 out.
  std::memcpy(record + 2, "ABCDEFGHIJKLMNOPQ", 17);
  EXPECT_EQ(nameRecordText(record), "ABCDEFGHIJKLMNOPQ");
  record[2] = 0;
  EXPECT_EQ(nameRecordText(record), "");
}

// The first zero ends the text wherever it lies among the 17 bytes, with
// any bytes around it (0x01 and 0x80 beside a zero, bytes above 127, zeros
// after it); no zero takes all 17 and never the bytes after them.
TEST(NameRecordText, LengthIsThePlaceOfTheFirstZero) {
  const uint8_t fills[] = {'a', 0x01, 0x80, 0xFF, 0x7F};
  for (uint8_t fill : fills) {
    // A value of 17 stands for no zero within the text, so the expected length is then the full
    // 17.
    for (size_t zero = 0; zero <= 17; ++zero) {
      SCOPED_TRACE(std::to_string(fill) + " zero at " + std::to_string(zero));
      uint8_t record[kNameRecordLength];
      std::memset(record, fill, sizeof record);
      record[19] = 0;  // after the text: never its end
      if (zero < 17) record[2 + zero] = 0;
      if (zero + 1 < 17) record[2 + zero + 1] = 0;  // a second zero changes nothing
      EXPECT_EQ(nameRecordTextLength(record), zero);
      EXPECT_EQ(nameRecordText(record).size(), zero);
    }
  }
}

}  // namespace
}  // namespace kinlex
