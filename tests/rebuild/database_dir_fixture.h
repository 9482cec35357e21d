// A database directory for the replacement tests: original NAME2.DAT,
// INDIV2.DAT and MARR2.DAT, the new INDIV2.NEW and MARR2.NEW that the
// rewriting phases would have left, a change list, and optionally .OLD files
// of an earlier run. Every file has its own byte pattern, so a file in the
// wrong place shows.
#pragma once

#include <array>
#include <string>

#include "layout/formats.h"
#include "run/run_state.h"
#include "support/temp_dir.h"

namespace kinlex::testing {

constexpr int32_t kFixtureIndividuals = 3;
constexpr int32_t kFixtureMarriages = 2;

inline std::string patternBytes(size_t length, char seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i * 13);
  return bytes;
}

// What the rewriting phases wrote: files of their own bytes, or (a run that
// changed only the letter case of names) INDIV2.NEW and MARR2.NEW byte for
// byte the same as INDIV2.DAT and MARR2.DAT.
enum class NewFiles { Rewritten, SameBytes };

struct DatabaseDir {
  TempDir dir;
  std::string dataPath = dosDirectory(dir.path());
  std::string oldName = patternBytes(7 * kNameRecordLength, 'n');
  std::string oldIndividuals = patternBytes((kFixtureIndividuals + 1) * kIndividualRecordLength, 'i');
  std::string oldMarriages = patternBytes((kFixtureMarriages + 1) * kMarriageRecordLength, 'm');
  std::string newIndividuals = patternBytes((kFixtureIndividuals + 1) * kIndividualRecordLength, 'I');
  std::string newMarriages = patternBytes((kFixtureMarriages + 1) * kMarriageRecordLength, 'M');

  explicit DatabaseDir(bool withEarlierOldFiles = true, NewFiles newFiles = NewFiles::Rewritten) {
    if (newFiles == NewFiles::SameBytes) {
      newIndividuals = oldIndividuals;
      newMarriages = oldMarriages;
    }
    dir.write(kNameFile, oldName);
    dir.write(kIndividualFile, oldIndividuals);
    dir.write(kMarriageFile, oldMarriages);
    dir.write(kNewIndividualFile, newIndividuals);
    dir.write(kNewMarriageFile, newMarriages);
    dir.write(kChangeListFile, patternBytes(12, 'c'));
    if (withEarlierOldFiles) {
      dir.write(kOldNameFile, "earlier name file");
      dir.write(kOldIndividualFile, "earlier individuals");
      dir.write(kOldMarriageFile, "earlier marriages");
    }
  }

  void describeTo(RunState& state) const {
    state.dataPath = dataPath;
    state.individualCount = kFixtureIndividuals;
    state.marriageCount = kFixtureMarriages;
  }

  std::array<std::string, 3> datFiles() const {
    return {dir.read(kNameFile), dir.read(kIndividualFile), dir.read(kMarriageFile)};
  }
  std::array<std::string, 3> originals() const { return {oldName, oldIndividuals, oldMarriages}; }
  bool allOriginal() const {
    return dir.exists(kNameFile) && dir.exists(kIndividualFile) && dir.exists(kMarriageFile) &&
           datFiles() == originals();
  }
  // With the name file a run wrote.
  bool allNew(const std::string& newName) const {
    return dir.exists(kNameFile) && dir.exists(kIndividualFile) && dir.exists(kMarriageFile) &&
           datFiles() == std::array<std::string, 3>{newName, newIndividuals, newMarriages};
  }
  // Neither the first originals nor their copies on the way.
  bool noFirstOriginals() const {
    for (const char* name : {"NAME2.ORG", "INDIV2.ORG", "MARR2.ORG", "NAME2.ORT", "INDIV2.ORT", "MARR2.ORT"})
      if (dir.exists(name)) return false;
    return true;
  }
  // The first originals whole, holding the files from before the run, and
  // no copy left on the way.
  bool firstOriginalsKept() const {
    for (const char* name : {"NAME2.ORT", "INDIV2.ORT", "MARR2.ORT"})
      if (dir.exists(name)) return false;
    return dir.exists("NAME2.ORG") && dir.exists("INDIV2.ORG") && dir.exists("MARR2.ORG") &&
           std::array<std::string, 3>{dir.read("NAME2.ORG"), dir.read("INDIV2.ORG"), dir.read("MARR2.ORG")} ==
               originals();
  }
};

}  // namespace kinlex::testing
