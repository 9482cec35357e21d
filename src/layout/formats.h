// Layouts of the three database files: a header record stating the item
// count, then one fixed-length record per item (item k is record k + 1).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace kinlex {

constexpr int kNameRecordLength = 21;
// A name record's text: 17 bytes from offset 2, ended early by a zero.
constexpr int kNameTextOffset = 2;
constexpr int kNameTextLength = 17;
constexpr int kIndividualRecordLength = 92;
constexpr int kMarriageRecordLength = 28;
constexpr int kChangeRecordLength = 4;
constexpr int32_t kMaxNameNumber = 65535;

constexpr const char* kNameFile = "NAME2.DAT";
constexpr const char* kIndividualFile = "INDIV2.DAT";
constexpr const char* kMarriageFile = "MARR2.DAT";
constexpr const char* kNewNameFile = "NAME2.NEW";
constexpr const char* kNewIndividualFile = "INDIV2.NEW";
constexpr const char* kNewMarriageFile = "MARR2.NEW";
constexpr const char* kOldNameFile = "NAME2.OLD";
constexpr const char* kOldIndividualFile = "INDIV2.OLD";
constexpr const char* kOldMarriageFile = "MARR2.OLD";
constexpr const char* kChangeListFile = "CHANGES.LST";
constexpr const char* kDictionaryFile = "KINLEX.DCT";

constexpr std::array<int, 24> individualRefOffsets = {0,  2,  4,  6,  8,  15, 17, 19, 21, 27, 29, 31,
                                                      33, 39, 41, 43, 45, 51, 53, 55, 57, 62, 67, 72};
constexpr std::array<int, 5> marriageRefOffsets = {10, 12, 14, 16, 21};
constexpr int kIndividualDeletedMark = 10;
constexpr int kMarriageDeletedMark = 27;

struct ValueFieldSpot {
  int offset;
  int length;
};
constexpr std::array<ValueFieldSpot, 7> individualValueFields = {
    {{11, 4}, {23, 4}, {35, 4}, {47, 4}, {59, 3}, {64, 3}, {69, 3}}};
constexpr std::array<ValueFieldSpot, 2> marriageValueFields = {{{6, 4}, {18, 3}}};

// The count written as decimal text in bytes 2-11 of a header record
// (blanks around it allowed); 0 when they hold no number. The value is
// clamped to the signed 32-bit range.
int32_t parseHeaderCount(const uint8_t* header, int length);

// The unsigned 16-bit value at offset, low byte first.
inline uint16_t readRef(const uint8_t* record, int offset) {
  return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}
// value 0-65535 as two bytes, low byte first.
inline void encodeWord(uint32_t value, uint8_t* out) {
  out[0] = static_cast<uint8_t>(value % 256);
  out[1] = static_cast<uint8_t>((value / 256) % 256);
}
// encodeWord of a 16-bit value (a reference) as one store, where the host's
// own order is the files' (low byte first).
inline void encodeRef(uint16_t value, uint8_t* out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(out, &value, sizeof value);
#else
  encodeWord(value, out);
#endif
}

inline bool isDeletedIndividual(const uint8_t* record) { return record[kIndividualDeletedMark] == 'D'; }
inline bool isDeletedMarriage(const uint8_t* record) { return record[kMarriageDeletedMark] == 'D'; }

// 0,0,0,2 -> four zero bytes; 0,0,2 -> three zero bytes; else unchanged:
// the last byte cleared when it is 2 and every byte before it 0. Without a
// branch on the bytes, since about half the value fields of a database end
// in 2 and the other half not, in no order a guess could follow.
inline void normalizeValueField(uint8_t* field, int length) {
  if (length != 3 && length != 4) return;
  uint8_t before = 0;
  for (int i = 0; i + 1 < length; ++i) before = static_cast<uint8_t>(before | field[i]);
  const uint8_t last = field[length - 1];
  // All ones unless the pattern is there, then zero.
  const auto keep = static_cast<uint8_t>(-static_cast<int>((before | (last ^ 2)) != 0));
  field[length - 1] = static_cast<uint8_t>(last & keep);
}

// The 21-byte header of a new name file for the count: a blank, the digits,
// blanks to 10 characters, then " 0" and nine blanks.
std::array<uint8_t, kNameRecordLength> composeNameHeader(int32_t count);

// The text of a name record: the 17 bytes at offset 2 up to the first zero.
std::string nameRecordText(const uint8_t* record);
// Its length, for a reader that takes the bytes at kNameTextOffset itself.
size_t nameRecordTextLength(const uint8_t* record);

}  // namespace kinlex
