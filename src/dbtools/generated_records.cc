/*
 * Fills the individual and marriage files of a generated database with random records, and can
 * afterwards plant references that name no existing name. Both generators work alike: a header,
 * then for each record the random bytes, references, value fields and deleted mark. References are
 * drawn through drawName from the names generated before. placeStrayReferences runs on the
 * finished files and changes them in place. All choices come from the one Prng passed in, so
 * adding, dropping or reordering a draw changes everything generated after it.
 */
#include "dbtools/generated_records.h"

#include <algorithm>
#include <array>
#include <set>

#include "layout/formats.h"

namespace kinlex::dbtools {

namespace {

// Chance (per mille) that each name reference of an individual is filled:
// the first names of group A nearly always, the later groups seldom.
constexpr std::array<uint32_t, 24> kIndividualFill = {950, 700, 400, 150, 80, 250, 120, 60, 30, 250, 120, 60,
                                                      30,  200, 100, 50,  20, 150, 80,  40, 20, 120, 80,  60};
constexpr std::array<uint32_t, 5> kMarriageFill = {500, 300, 150, 100, 200};

// Header record: the count as the program composes it, then other bytes.
void putHeader(std::vector<uint8_t>& file, int32_t count, int recordLength, Prng& rng) {
  // The header composed for the name file serves here too; bytes from kNameRecordLength up to the
  // longer record's end are filled at random.
  auto header = composeNameHeader(count);
  std::copy(header.begin(), header.end(), file.begin());
  for (int i = kNameRecordLength; i < recordLength; ++i) file[static_cast<size_t>(i)] = rng.byte();
}

// Of 1000 rolls, 30 give 'D', 10 give 'd' and the other 960 a blank. Only 'D' is handled as
// deleted in the code below.
uint8_t deletedMarkByte(Prng& rng) {
  uint32_t roll = rng.below(1000);
  if (roll < 30) return 'D';
  if (roll < 40) return 'd';
  return ' ';
}

// Mostly the pattern the rewrite clears, also values it must keep.
void putValueField(uint8_t* field, int length, Prng& rng) {
  // Clearing first lets each case set a single byte: 45 in 100 end in 2, 25 stay zero, 10 end in
  // 1, 5 begin with 2, and 15 are random throughout.
  std::fill(field, field + length, 0);
  uint32_t roll = rng.below(100);
  if (roll < 45) field[length - 1] = 2;
  else if (roll < 70) return;
  else if (roll < 80) field[length - 1] = 1;
  else if (roll < 85) field[0] = 2;
  else
    for (int i = 0; i < length; ++i) field[i] = rng.byte();
}

// Yields a number from nameCount + 1 to 65535: with 65533 names, below(2) adds 0 or 1 and gives
// 65534 or 65535. nameCount must be less than 65535, or no such number is left.
uint16_t aboveCount(int32_t nameCount, Prng& rng) {
  return static_cast<uint16_t>(nameCount + 1 + static_cast<int32_t>(rng.below(static_cast<uint32_t>(65535 - nameCount))));
}

template <size_t N>
void putReferences(uint8_t* record, const std::array<int, N>& offsets, const std::array<uint32_t, N>& fill,
                   const GeneratedNames& names, Prng& rng) {
  // A 0 stands for no reference; drawName can return it as well, when no name carries weight.
  for (size_t i = 0; i < N; ++i) encodeWord(rng.chance(fill[i]) ? drawName(names, rng) : 0, record + offsets[i]);
}

// A deleted record keeps its references as they are, so some of them may
// name nothing the name file knows of.
template <size_t N>
void maybeStrayInDeleted(uint8_t* record, const std::array<int, N>& offsets, int32_t nameCount, Prng& rng) {
  if (nameCount < 65535 && rng.chance(500)) encodeWord(aboveCount(nameCount, rng), record + offsets[rng.below(N)]);
}

}  // namespace

std::vector<uint8_t> generateIndividuals(const RecordSizes& sizes, const GeneratedNames& names, Prng& rng) {
  const auto length = static_cast<size_t>(kIndividualRecordLength);
  const auto count = static_cast<size_t>(sizes.individualCount);
  std::vector<uint8_t> file((count + 1) * length, 0);
  putHeader(file, sizes.individualCount, kIndividualRecordLength, rng);
  for (size_t k = 1; k <= count; ++k) {
    uint8_t* record = file.data() + k * length;
    // The random bytes must come first, since the references, value fields and mark set next may
    // lie in this range and would be overwritten.
    for (size_t i = 74; i < length; ++i) record[i] = rng.byte();
    putReferences(record, individualRefOffsets, kIndividualFill, names, rng);
    for (const auto& field : individualValueFields) putValueField(record + field.offset, field.length, rng);
    uint8_t mark = deletedMarkByte(rng);
    // A database of three or more individuals always shows both marks.
    if (count > 2 && k == count / 3) mark = 'D';
    // With three individuals, record 1 gets 'D' and record 2 gets 'd'. From three upward the two
    // positions differ and are at least 1, so the header is not touched.
    if (count > 2 && k == 2 * count / 3) mark = 'd';
    record[kIndividualDeletedMark] = mark;
    if (mark == 'D') maybeStrayInDeleted(record, individualRefOffsets, sizes.nameCount, rng);
  }
  return file;
}

std::vector<uint8_t> generateMarriages(const RecordSizes& sizes, const GeneratedNames& names, Prng& rng) {
  const auto length = static_cast<size_t>(kMarriageRecordLength);
  const auto count = static_cast<size_t>(sizes.marriageCount);
  std::vector<uint8_t> file((count + 1) * length, 0);
  putHeader(file, sizes.marriageCount, kMarriageRecordLength, rng);
  // Individual numbers are stored in 16 bits, so with 70000 individuals only 1 to 65535 are drawn.
  // Without individuals both partners are 0.
  auto individuals = static_cast<uint32_t>(std::min(sizes.individualCount, 65535));
  for (size_t k = 1; k <= count; ++k) {
    uint8_t* record = file.data() + k * length;
    // Husband and wife as individual numbers, then two other bytes.
    encodeWord(individuals ? 1 + rng.below(individuals) : 0, record);
    encodeWord(individuals ? 1 + rng.below(individuals) : 0, record + 2);
    record[4] = rng.byte();
    record[5] = rng.byte();
    for (size_t i = 23; i < 27; ++i) record[i] = rng.byte();
    putReferences(record, marriageRefOffsets, kMarriageFill, names, rng);
    for (const auto& field : marriageValueFields) putValueField(record + field.offset, field.length, rng);
    uint8_t mark = deletedMarkByte(rng);
    record[kMarriageDeletedMark] = mark;
    if (mark == 'D') maybeStrayInDeleted(record, marriageRefOffsets, sizes.nameCount, rng);
  }
  return file;
}

namespace {

// Makes a deleted record live; references it held above the name count
// become 0, so that only the placed ones name nothing.
void makeLive(uint8_t* record, int markOffset, const int* offsets, size_t offsetCount, int32_t nameCount) {
  // A record that is already live is left alone. This protects stray references placed in it
  // earlier, which the loop below would set to 0.
  if (record[markOffset] != 'D') return;
  record[markOffset] = ' ';
  for (size_t i = 0; i < offsetCount; ++i)
    if (readRef(record, offsets[i]) > nameCount) encodeWord(0, record + offsets[i]);
}

}  // namespace

// Numbers all reference fields in one row, those of the individuals first, then those of the
// marriages, and draws from it until count different fields are hit. count must not exceed the
// number of fields, or the loop would not end; when it is above 0 there must be at least one
// field.
void placeStrayReferences(int32_t count, const RecordSizes& sizes, std::vector<uint8_t>& individuals,
                          std::vector<uint8_t>& marriages, Prng& rng) {
  const uint64_t individualFields = static_cast<uint64_t>(sizes.individualCount) * individualRefOffsets.size();
  const uint64_t allFields = individualFields + static_cast<uint64_t>(sizes.marriageCount) * marriageRefOffsets.size();
  std::set<uint64_t> used;
  while (static_cast<int32_t>(used.size()) < count) {
    uint64_t field = rng.next() % allFields;
    // A field drawn twice would be overwritten and leave fewer strays than asked for, so a repeat
    // is drawn again.
    if (!used.insert(field).second) continue;
    uint16_t value = aboveCount(sizes.nameCount, rng);
    if (field < individualFields) {
      // With 24 references to a record, field 50 falls in record 1 + 50 / 24 = 3 at offset index
      // 50 % 24 = 2. The 1 skips the header.
      uint8_t* record = individuals.data() + (1 + field / individualRefOffsets.size()) * kIndividualRecordLength;
      // Must precede the encodeWord below: made live afterwards, the record would lose the value
      // just placed.
      makeLive(record, kIndividualDeletedMark, individualRefOffsets.data(), individualRefOffsets.size(), sizes.nameCount);
      encodeWord(value, record + individualRefOffsets[field % individualRefOffsets.size()]);
    } else {
      // Marriage fields count from 0 again: with 5 references to a record, field 7 is index 2 of
      // record 2.
      field -= individualFields;
      uint8_t* record = marriages.data() + (1 + field / marriageRefOffsets.size()) * kMarriageRecordLength;
      makeLive(record, kMarriageDeletedMark, marriageRefOffsets.data(), marriageRefOffsets.size(), sizes.nameCount);
      encodeWord(value, record + marriageRefOffsets[field % marriageRefOffsets.size()]);
    }
  }
}

}  // namespace kinlex::dbtools
