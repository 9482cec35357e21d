/*
 * Turns one seed and a set of sizes into the bytes of a whole database, in memory only. The
 * settings are judged first, and a refusal leaves the output as it was. The names are built before
 * the records because both record generators take them as input, and the stray references go in
 * last, over finished records.
 */
#include "dbtools/generator.h"

#include "dbtools/generated_names.h"
#include "dbtools/generated_records.h"
#include "dbtools/prng.h"
#include "layout/formats.h"

namespace kinlex::dbtools {

namespace {

constexpr int32_t kMaxStrayReferences = 1000;

// Separate streams for names and records, so that the names of a seed stay
// the same when only the numbers of individuals or marriages change.
constexpr uint64_t kNameStream = 0x4E414D4532444154ULL;
constexpr uint64_t kIndividualStream = 0x494E444956324441ULL;
constexpr uint64_t kMarriageStream = 0x4D41525232444154ULL;

// Widens both counts before multiplying, so the products are formed in 64 bits. Relies on the
// caller having ruled out negative counts.
int64_t referenceFields(const GeneratorSettings& s) {
  return static_cast<int64_t>(s.individualCount) * static_cast<int64_t>(individualRefOffsets.size()) +
         static_cast<int64_t>(s.marriageCount) * static_cast<int64_t>(marriageRefOffsets.size());
}

}  // namespace

std::string settingsProblem(const GeneratorSettings& s) {
  if (s.nameCount < 1 || s.nameCount > kMaxNameNumber)
    return "The number of names must lie between 1 and 65535.";
  if (s.individualCount < 0 || s.individualCount > kMaxGeneratedItems)
    return "The number of individuals must lie between 0 and " + std::to_string(kMaxGeneratedItems) + ".";
  if (s.marriageCount < 0 || s.marriageCount > kMaxGeneratedItems)
    return "The number of marriages must lie between 0 and " + std::to_string(kMaxGeneratedItems) + ".";
  if (s.rootNumber < 0 || s.rootNumber > s.nameCount)
    return "The root name's number must lie between 0 (no root name) and the number of names.";
  if (s.strayReferences < 0 || s.strayReferences > kMaxStrayReferences)
    return "The number of stray references must lie between 0 and " + std::to_string(kMaxStrayReferences) + ".";
  if (s.strayReferences > 0 && s.nameCount == kMaxNameNumber)
    return "With 65535 names no reference can lie above the name count.";
  // Comes after the range checks because it computes with both counts. The halving rounds down: 7
  // fields would allow 3 stray references.
  if (s.strayReferences > referenceFields(s) / 2)
    return "There are too few individuals and marriages for that many stray references.";
  return "";
}

int generateDatabase(const GeneratorSettings& s, DatabaseFiles& out) {
  if (!settingsProblem(s).empty()) return -1;
  Prng nameRng(s.seed ^ kNameStream);
  Prng individualRng(s.seed ^ kIndividualStream);
  Prng marriageRng(s.seed ^ kMarriageStream);

  GeneratedNames names = generateNames(s.nameCount, s.rootNumber, nameRng);
  RecordSizes sizes{s.nameCount, s.individualCount, s.marriageCount};
  out.individuals = generateIndividuals(sizes, names, individualRng);
  out.marriages = generateMarriages(sizes, names, marriageRng);
  // Needs both files complete. It goes on drawing from the individuals' stream, which is used up
  // to here only for that file, so the stray count does not alter what was generated before.
  placeStrayReferences(s.strayReferences, sizes, out.individuals, out.marriages, individualRng);
  // Moved out last, as both record generators read names.
  out.names = std::move(names.file);
  return 0;
}

}  // namespace kinlex::dbtools
