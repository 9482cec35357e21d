/*
 * Checks the rewriting of the individual and marriage files with new name numbers, from single
 * records built in memory to whole files on disk. Tests set up a name table and record counts in
 * `state`, write the old files, run the rewrite and then compare the new files, the screen and the
 * untouched `.DAT` files. Failures are brought in by pointing `state.files` at a wrapper around
 * the host file system. A failing run waits for a key before it exits, so such tests queue one
 * first. Individuals are rewritten before marriages, and clean-up after a failure covers the new
 * files begun up to then.
 */
#include "database/rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/counting.h"
#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/renumbering.h"
#include "database/validation.h"
#include "database_fixture.h"
#include "editing/change_list.h"
#include "platform/exit_status.h"
#include "table/alphabetize.h"
#include "table/name_loading.h"
#include "platform/faulty_file_system.h"

namespace kinlex {
namespace {

using testing::allRefs;
using testing::DatabaseFixture;
using testing::headerRecord;
using testing::individualRecord;
using testing::marriageRecord;
using testing::refAt;
using testing::runUntilExit;
using testing::screenDump;
using testing::screenRow;

using Bytes = std::vector<uint8_t>;

// A file system whose writes of one file report success but leave out
// everything from one offset on: a lost write that only the size check can
// find.
class LostWriteHandle : public FileHandle {
 public:
  // Takes over the wrapped handle, which is closed and released along with this one.
  LostWriteHandle(std::unique_ptr<FileHandle> inner, uint64_t lostOffset)
      : inner_(std::move(inner)), lostOffset_(lostOffset) {}
  int readAt(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    return inner_->readAt(offset, buffer, n, got);
  }
  int writeAt(uint64_t offset, const void* data, size_t n) override {
    // Reports success in every case the inner handle does. With a lost offset of 200, a write of
    // 100 bytes at 150 passes on 50 bytes, and a write at 200 or later passes on none, yet the
    // caller sees 0 for both.
    if (offset >= lostOffset_) return 0;
    return inner_->writeAt(offset, data, offset + n > lostOffset_ ? static_cast<size_t>(lostOffset_ - offset) : n);
  }
  // Appending is passed on in full: the loss applies to `writeAt` alone.
  int append(const void* data, size_t n) override { return inner_->append(data, n); }
  // The true size on disk is reported, which is what lets a size check notice the missing bytes.
  int size(uint64_t* bytes) override { return inner_->size(bytes); }
  int sync() override { return inner_->sync(); }
  int close() override { return inner_->close(); }
  int tryLock(bool* acquired) override { return inner_->tryLock(acquired); }
  int lockedElsewhere(bool* locked) override { return inner_->lockedElsewhere(locked); }
  const std::string& name() const override { return inner_->name(); }

 private:
  std::unique_ptr<FileHandle> inner_;
  uint64_t lostOffset_;
};

// Wraps another file system that it does not own, so the inner one has to live longer. Opening is
// the one place where it steps in; the other calls, the last error included, go straight through,
// so errors look the same as without it.
class LostWriteFileSystem : public FileSystem {
 public:
  LostWriteFileSystem(FileSystem& inner, std::string file, uint64_t lostOffset)
      : inner_(inner), file_(std::move(file)), lostOffset_(lostOffset) {}
  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode) override {
    std::unique_ptr<FileHandle> handle = inner_.open(name, mode);
    // A failed open is handed back as the null it is. The file is matched by any part of its name,
    // as callers may open it with a directory in front.
    if (!handle || name.find(file_) == std::string::npos) return handle;
    return std::make_unique<LostWriteHandle>(std::move(handle), lostOffset_);
  }
  bool directoryExists(const std::string& path) override { return inner_.directoryExists(path); }
  bool fileExists(const std::string& name) override { return inner_.fileExists(name); }
  bool queryFreeSpace(const std::string& path, uint64_t* bytes) override { return inner_.queryFreeSpace(path, bytes); }
  int deleteFile(const std::string& name) override { return inner_.deleteFile(name); }
  int fileInfo(const std::string& name, FileInfo* info) override { return inner_.fileInfo(name, info); }
  int copyPermissions(const std::string& source, const std::string& target) override {
    return inner_.copyPermissions(source, target);
  }
  int renameFile(const std::string& from, const std::string& to) override { return inner_.renameFile(from, to); }
  int syncDirectory(const std::string& path) override { return inner_.syncDirectory(path); }
  std::string hostPath(const std::string& name) override { return inner_.hostPath(name); }
  const FileError& lastError() const override { return inner_.lastError(); }
  void setLastError(const FileError& error) override { inner_.setLastError(error); }

 private:
  FileSystem& inner_;
  std::string file_;
  uint64_t lostOffset_;
};

class RewriteTest : public DatabaseFixture {
 protected:
  // Builds one record in memory from the table as it stands at the call, so new numbers must be
  // set before. `old` has to be a full record of the kind chosen, as the output buffer takes its
  // length from it. Several file tests use the result as their expected bytes; the tests that
  // check single offsets keep that from being circular.
  std::string built(bool individual, const std::string& old) {
    std::string out(old.size(), '\0');
    auto* in = reinterpret_cast<const uint8_t*>(old.data());
    auto* to = reinterpret_cast<uint8_t*>(out.data());
    if (individual) {
      buildIndividualRecord(state, in, to);
    } else {
      buildMarriageRecord(state, in, to);
    }
    return out;
  }
  // Three names, one individual and one marriage on disk, both counted in
  // the run.
  void writeOneOfEach() {
    makeNumberedTable(3);
    writeIndividuals(1, {individualRecord(allRefs(1))});
    writeMarriages(1, {marriageRecord({1, 0, 0, 0, 0})});
    // The rewrite goes by these counts in `state`, and nothing in this helper reads them from the
    // file headers, so they are set by hand.
    state.individualCount = 1;
    state.marriageCount = 1;
  }
  // Both record files rewritten in run order; the exit status, or -1 when
  // both returned.
  int rewriteBoth() {
    // A stop in the first call leaves the lambda at once, so the marriages are not begun after the
    // individuals have failed.
    return runUntilExit([&] {
      rewriteIndividuals(state);
      rewriteMarriages(state);
    });
  }
  // The .DAT files with their bytes, for "only read" checks.
  std::vector<std::pair<std::string, std::string>> databaseFiles() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& file : dir.snapshot()) {
      // The length is tested first: for a name shorter than four characters `size() - 4` would
      // wrap round and `substr` would throw. The `.NEW` files are left out since a run may change
      // those.
      if (file.first.size() > 4 && file.first.substr(file.first.size() - 4) == ".DAT") files.push_back(file);
    }
    return files;
  }
};

TEST_F(RewriteTest, MapReference) {
  makeNumberedTable(10);
  setNewNumber(3, 7);
  // The table has 10 names, so 10 is the last reference looked up and 11 the first one cleared by
  // range. Reference 4 is in range and gives 0 for another reason: no new number was set for its
  // entry.
  setNewNumber(10, 2);
  EXPECT_EQ(mapReference(state, 0), 0);
  EXPECT_EQ(mapReference(state, 3), 7);
  EXPECT_EQ(mapReference(state, 10), 2);   // nameCount itself is in range
  EXPECT_EQ(mapReference(state, 11), 0);   // above nameCount
  EXPECT_EQ(mapReference(state, 4), 0);    // dropped name
  EXPECT_EQ(mapReference(state, 65535), 0);
}

// Every reference of a live record above the name count is cleared and
// counted; zero, the count itself and references in deleted records are not.
TEST_F(RewriteTest, ReferencesAboveTheNameCountAreCountedAsTheyAreCleared) {
  struct Case {
    const char* what;
    bool individual;
    std::vector<uint16_t> refs;  // from the first reference on, the rest 0
    char mark;
    int32_t counted;
  };
  const Case cases[] = {
      {"individual, none above", true, {0, 1, 10}, ' ', 0},
      {"individual, two above", true, {11, 3, 65535}, ' ', 2},
      {"individual, every reference above", true, std::vector<uint16_t>(24, 12), ' ', 24},
      {"deleted individual", true, {11, 65535}, 'D', 0},
      {"marriage, one above", false, {0, 10, 11}, ' ', 1},
      {"deleted marriage", false, {11, 11, 11}, 'D', 0},
      {"lower-case d is live", false, {11, 400}, 'd', 2},
  };
  // No new numbers are set, so references within the table also turn into 0. They must not be
  // counted: in the second case 3 is cleared along with 11 and 65535, and the count rises by 2,
  // not 3.
  makeNumberedTable(10);
  for (const Case& c : cases) {
    // Starting from 5 shows that the builder adds: two references above the limit must give 7.
    state.summary.clearedReferences = 5;  // added to, never reset
    std::string old;
    if (c.individual) {
      std::array<uint16_t, 24> refs{};
      std::copy(c.refs.begin(), c.refs.end(), refs.begin());
      old = individualRecord(refs, c.mark);
    } else {
      std::array<uint16_t, 5> refs{};
      std::copy(c.refs.begin(), c.refs.end(), refs.begin());
      old = marriageRecord(refs, c.mark);
    }
    const std::string out = built(c.individual, old);
    EXPECT_EQ(state.summary.clearedReferences, 5 + c.counted) << c.what;
    // A deleted record keeps its old references, so the check for zeros below does not apply to
    // it.
    if (c.mark == 'D') continue;
    // The two offset lists differ in length, so both are copied into vectors to give the
    // conditional one type. The const reference keeps the chosen temporary alive to the end of the
    // loop body.
    const auto& offsets = c.individual ? std::vector<int>(individualRefOffsets.begin(), individualRefOffsets.end())
                                       : std::vector<int>(marriageRefOffsets.begin(), marriageRefOffsets.end());
    for (size_t i = 0; i < c.refs.size(); ++i) {
      if (c.refs[i] > 10) {
        EXPECT_EQ(refAt(out, offsets[i]), 0) << c.what << " reference " << i;
      }
    }
  }
}

TEST_F(RewriteTest, WorkedMarriageExampleByteForByte) {
  makeNumberedTable(500);
  setNewNumber(7, 2);
  setNewNumber(41, 18);  // 41 was replaced by a name numbered 18; 300 was deleted (0)
  // References are stored low byte first, so 0x2C 0x01 reads as 0x012C, which is 300, and 0x58
  // 0x02 as 600. In this layout they lie at offsets 10, 12, 14, 16 and 21, with the value fields
  // at 6 and 18 and the deletion mark last.
  const Bytes old = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66,  // copied
                     0, 0, 0, 2,                          // value field
                     7, 0, 0x2C, 0x01, 0, 0, 41, 0,       // 7, 300, 0, 41
                     0, 0, 2,                             // value field
                     0x58, 0x02,                          // 600, above nameCount
                     0xA1, 0xB2, 0xC3, 0xD4, ' '};
  const Bytes expected = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66,  // as before
                          0, 0, 0, 0,                          // normalized
                          2, 0, 0, 0, 0, 0, 18, 0,             // 2, 0, 0, 18
                          0, 0, 0,                             // normalized
                          0, 0,                                // 0
                          0xA1, 0xB2, 0xC3, 0xD4, ' '};
  ASSERT_EQ(old.size(), static_cast<size_t>(kMarriageRecordLength));
  // Filled with 0xEE, which does not occur in the expected record, so a byte the builder fails to
  // write shows up as a difference.
  Bytes out(kMarriageRecordLength, 0xEE);
  buildMarriageRecord(state, old.data(), out.data());
  EXPECT_EQ(out, expected);
}

TEST_F(RewriteTest, IndividualAllReferencesMappedValueFieldsNormalizedRestCopied) {
  makeNumberedTable(300);
  std::array<uint16_t, 24> refs;
  for (int i = 0; i < 24; ++i) {
    refs[i] = static_cast<uint16_t>(i == 23 ? 290 : i + 1);  // 290: high enough to need both bytes
    // Gives each reference a different number, so two that were swapped would be noticed. They run
    // from 100 to 261, and the last needs both bytes, as does its old value 290.
    setNewNumber(refs[i], 100 + i * 7);
  }
  std::string old = individualRecord(refs);
  // Value fields: the patterns that are cleared, and near misses that stay.
  const std::vector<std::pair<int, std::string>> fields = {
      {11, std::string("\0\0\0\2", 4)}, {23, std::string("\0\0\0\1", 4)}, {35, std::string("\2\0\0\0", 4)},
      {47, std::string("\0\0\0\2", 4)}, {59, std::string("\0\0\2", 3)},    {64, std::string("\0\2\0", 3)},
      {69, std::string("\0\0\2", 3)}};
  // The patterns carry explicit lengths because they contain zero bytes. Those at 11, 47, 59 and
  // 69 have a 2 in the last byte and are cleared. Those at 23, 35 and 64 have a 1 there, or the 2
  // in another place, and must stay.
  for (const auto& [offset, bytes] : fields) old.replace(offset, bytes.size(), bytes);

  const std::string out = built(true, old);
  // Starts as a copy of the old record and receives just the changes wanted, so the comparison
  // also proves that the remaining bytes are carried over.
  std::string expected = old;
  for (int i = 0; i < 24; ++i) testing::putRef(expected, individualRefOffsets[i], static_cast<uint16_t>(100 + i * 7));
  for (int offset : {11, 47}) expected.replace(offset, 4, std::string(4, '\0'));
  for (int offset : {59, 69}) expected.replace(offset, 3, std::string(3, '\0'));
  EXPECT_EQ(out, expected);
}

TEST_F(RewriteTest, DeletedRecordsCopiedUnchangedLowerCaseDIsNot) {
  makeNumberedTable(5);
  setNewNumber(3, 2);
  std::string individual = individualRecord(allRefs(3), 'D');
  // Would be cleared in a live record, just as reference 3 would become 2. Both have to survive
  // because of the capital D.
  individual.replace(11, 4, std::string("\0\0\0\2", 4));
  std::string marriage = marriageRecord({3, 3, 3, 3, 3}, 'D');
  marriage.replace(6, 4, std::string("\0\0\0\2", 4));
  EXPECT_EQ(built(true, individual), individual);
  EXPECT_EQ(built(false, marriage), marriage);

  // With this one byte changed the same records count as live: the references are mapped and the
  // value field is cleared, while the mark itself is copied as it is.
  individual[kIndividualDeletedMark] = 'd';
  marriage[kMarriageDeletedMark] = 'd';
  const std::string newIndividual = built(true, individual);
  const std::string newMarriage = built(false, marriage);
  EXPECT_EQ(refAt(newIndividual, 0), 2);
  EXPECT_EQ(newIndividual[kIndividualDeletedMark], 'd');
  EXPECT_EQ(newIndividual.substr(11, 4), std::string(4, '\0'));
  EXPECT_EQ(refAt(newMarriage, 21), 2);
  EXPECT_EQ(newMarriage[kMarriageDeletedMark], 'd');
}

TEST_F(RewriteTest, IndividualsFileHeaderCopiedRecordsRewrittenNothingBehind) {
  makeNumberedTable(4);
  setNewNumber(1, 3);
  setNewNumber(2, 2);
  const std::vector<std::string> records = {individualRecord(allRefs(1), ' ', 1), individualRecord(allRefs(4), 'D', 2),
                                            individualRecord(allRefs(2), ' ', 3),
                                            individualRecord(allRefs(1), ' ', 4)};  // behind the count
  writeIndividuals(3, records);
  // A longer leftover of an interrupted run must not survive behind the new records.
  dir.write(kNewIndividualFile, std::string(10 * kIndividualRecordLength, 'X'));
  // The old file holds four records but the count says three, so the fourth must not be carried
  // over.
  state.individualCount = 3;
  rewriteIndividuals(state);

  const std::string written = dir.read(kNewIndividualFile);
  // The header and three records, each one record length: the leftover of ten lengths has been cut
  // down and the record behind the count is missing.
  ASSERT_EQ(written.size(), 4u * kIndividualRecordLength);
  EXPECT_EQ(written.substr(0, kIndividualRecordLength), headerRecord(3, kIndividualRecordLength));
  EXPECT_EQ(written.substr(1 * kIndividualRecordLength, kIndividualRecordLength), built(true, records[0]));
  // Checks against plain numbers, independent of `built`: name 1 became 3 here, and name 2 kept
  // the number 2 in the third record.
  EXPECT_EQ(refAt(written.substr(kIndividualRecordLength), 72), 3);
  EXPECT_EQ(written.substr(2 * kIndividualRecordLength, kIndividualRecordLength), records[1]);  // deleted
  EXPECT_EQ(refAt(written.substr(3 * kIndividualRecordLength), 0), 2);
  EXPECT_NE(screenDump().find("Establishing the new INDIV2.DAT"), std::string::npos);
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
}

// workEntry, the record every fetch goes through, is left holding entry
// nameCount (the last the new numbers are read from) after either file,
// whatever its records name, none at all included.
TEST_F(RewriteTest, WorkEntryEndsHoldingTheLastEntryOfTheTable) {
  struct Case {
    const char* what;
    bool individuals;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"individuals naming the first names", true, {individualRecord(allRefs(2)), individualRecord(allRefs(1))}},
      {"no individuals", true, {}},
      {"marriages naming a name beyond the table", false, {marriageRecord({1, 9, 0, 0, 0})}},
      {"no marriages", false, {}},
  };
  makeNumberedTable(4);
  // The numbers run downwards, 4, 3, 2, 1, so the last entry carries 1, the value checked at the
  // end of each case.
  for (int32_t k = 1; k <= 4; ++k) setNewNumber(k, 5 - k);
  for (const Case& c : cases) {
    NameEntry before{};
    // A fill pattern replaces what the case before left behind, so `workEntry` does not already
    // hold the last entry when the rewrite begins. This matters most for the cases without
    // records, where no reference leads to a fetch.
    std::memset(&before, 0x5A, sizeof before);
    workEntry = before;
    const auto stated = static_cast<int32_t>(c.records.size());
    if (c.individuals) {
      writeIndividuals(stated, c.records);
      state.individualCount = stated;
      rewriteIndividuals(state);
    } else {
      writeMarriages(stated, c.records);
      state.marriageCount = stated;
      rewriteMarriages(state);
    }
    const NameEntry last = entry(4);
    EXPECT_EQ(std::memcmp(&workEntry, &last, sizeof workEntry), 0) << c.what;
    EXPECT_EQ(workEntry.newNumber, 1) << c.what;
  }
}

TEST_F(RewriteTest, NoIndividualsGiveOnlyTheHeader) {
  makeNumberedTable(1);
  // A record does lie behind the header, but the count of 0 keeps it out of the new file. The
  // ruler in row 24 is drawn all the same, unlike for marriages.
  writeIndividuals(0, {individualRecord(allRefs(1))});
  state.individualCount = 0;
  rewriteIndividuals(state);
  EXPECT_EQ(dir.read(kNewIndividualFile), headerRecord(0, kIndividualRecordLength));
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
  EXPECT_EQ(screenRow(25), "");
}

TEST_F(RewriteTest, MarriagesRewrittenAndNoRulerWithoutMarriages) {
  makeNumberedTable(2);
  setNewNumber(2, 5);
  // With two names, reference 2 becomes 5, 1 becomes 0 because no number was set for it, and 9
  // becomes 0 because it lies beyond the table.
  const std::string marriage = marriageRecord({2, 0, 1, 2, 9});
  writeMarriages(1, {marriage});
  state.marriageCount = 1;
  rewriteMarriages(state);
  const std::string written = dir.read(kNewMarriageFile);
  ASSERT_EQ(written.size(), 2u * kMarriageRecordLength);
  EXPECT_EQ(written.substr(0, kMarriageRecordLength), headerRecord(1, kMarriageRecordLength));
  EXPECT_EQ(written.substr(kMarriageRecordLength), built(false, marriage));
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");

  // Without a new console the ruler of the first phase would still stand in row 24, and the check
  // that it is absent could not hold.
  testing::HeadlessConsole fresh;  // a clean screen for the second phase
  writeMarriages(0, {marriage});
  state.marriageCount = 0;
  rewriteMarriages(state);
  EXPECT_EQ(dir.read(kNewMarriageFile), headerRecord(0, kMarriageRecordLength));
  EXPECT_NE(screenDump().find("Establishing the new MARR2.DAT"), std::string::npos);
  EXPECT_EQ(screenRow(24), "");
}

TEST_F(RewriteTest, LostLastWriteIsFoundByTheSizeCheck) {
  makeNumberedTable(1);
  writeIndividuals(2, {individualRecord(allRefs(1)), individualRecord(allRefs(1))});
  state.individualCount = 2;
  // The header and two records take three record lengths. Everything from the end of the second
  // length on is lost, so the last record is missing although its write reported success.
  LostWriteFileSystem lossy(*hostFiles, kNewIndividualFile, 2 * kIndividualRecordLength);
  state.files = &lossy;
  const auto before = databaseFiles();
  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { rewriteIndividuals(state); }), kExitStopped);
  const std::string screen = screenDump();
  // No call has failed, so the message speaks of the size and not of a failed operation.
  EXPECT_NE(screen.find(state.dataPath + kNewIndividualFile + " does not have the size"), std::string::npos)
      << screen;
  EXPECT_EQ(databaseFiles(), before);
}

TEST_F(RewriteTest, FromLoadingToTheLastAlphabetizingWithoutEdits) {
  // Cole is named only by a deleted individual: counted 0, numbered 0,
  // dropped; the deleted record keeps its old reference 4.
  writeNames(4, {"Adams", "name", "Baker", "Cole"});
  // Reference places 0 and 7 name Adams and Baker, the rest stay 0. Adams and Baker are named
  // again by the marriage, and no live record names the root or Cole.
  std::array<uint16_t, 24> refs = allRefs(0);
  refs[0] = 1;
  refs[7] = 3;
  writeIndividuals(2, {individualRecord(refs), individualRecord(allRefs(4), 'D')});
  writeMarriages(1, {marriageRecord({3, 0, 0, 0, 1})});

  // The phases depend on each other: names and record counts are loaded before the counting, and
  // the counts have to be complete before the renumbering decides which names are unused. The
  // change list is opened although it brings no edits, as in a normal run.
  checkDatabaseFiles(state);
  loadNames(state);
  readRecordCounts(state);
  countIndividualNames(state);
  countMarriageNames(state);
  alphabetizeNames(state);
  openChangeList(state);
  renumberAndRewrite(state);

  const std::string individuals = dir.read(kNewIndividualFile);
  ASSERT_EQ(individuals.size(), 3u * kIndividualRecordLength);
  const std::string first = individuals.substr(kIndividualRecordLength, kIndividualRecordLength);
  // In file order Adams gets 2, the root 1, Baker 3 and Cole 0, so old references 1 and 3 turn
  // into 2 and 3.
  EXPECT_EQ(refAt(first, individualRefOffsets[0]), 2);  // Adams
  EXPECT_EQ(refAt(first, individualRefOffsets[7]), 3);  // Baker
  EXPECT_EQ(refAt(first, individualRefOffsets[1]), 0);
  EXPECT_EQ(individuals.substr(2 * kIndividualRecordLength), individualRecord(allRefs(4), 'D'));
  const std::string marriages = dir.read(kNewMarriageFile);
  EXPECT_EQ(refAt(marriages.substr(kMarriageRecordLength), 10), 3);
  EXPECT_EQ(refAt(marriages.substr(kMarriageRecordLength), 21), 2);
  ASSERT_EQ(state.keptNameCount, 3);
  EXPECT_EQ(trimmedNameAt(1), "Adams");
  EXPECT_EQ(trimmedNameAt(2), "Baker");
  EXPECT_EQ(trimmedNameAt(3), "name");  // the root, in any letter case
  // The last alphabetizing moved the root behind Baker, to position 3, but its number stays 1:
  // positions and numbers are independent from here on.
  EXPECT_EQ(newNumberAt(3), 1);
  EXPECT_EQ(state.summary.droppedUnused, 1);
}

struct FaultCase {
  const char* operation;
  const char* file;
  // Counts from 1 among the calls of this operation on this file, so 2 lets the first call succeed
  // and fails the next.
  int occurrence;
  const char* removed;  // the .NEW files the run had begun when the call failed, "" for none
};

class RewriteFaultTest : public RewriteTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RewriteFaultTest, StopsWithTheFileNamedAndTheDatabaseFilesUntouched) {
  const FaultCase& fault = GetParam();
  makeNumberedTable(3);
  setNewNumber(1, 2);
  writeNames(3, {"Adams", "Baker", "Name"});
  writeIndividuals(3, {individualRecord(allRefs(1)), individualRecord(allRefs(2)), individualRecord(allRefs(3))});
  writeMarriages(2, {marriageRecord({1, 2, 3, 0, 0}), marriageRecord({1, 1, 1, 1, 1})});
  state.individualCount = 3;
  state.marriageCount = 2;
  FaultyFileSystem faulty(*hostFiles);
  // Each operation fails with the same error, even where a full disk would be an odd reason, so
  // one text can be looked for in every case.
  faulty.addFault({fault.operation, fault.file, fault.occurrence, ENOSPC});
  state.files = &faulty;
  // Taken after the old files are written and before the run, so any change to them afterwards
  // counts against the rewrite.
  const auto before = databaseFiles();

  console.keys({'x'});
  const int status = runUntilExit([&] {
    rewriteIndividuals(state);
    rewriteMarriages(state);
  });
  EXPECT_EQ(status, kExitStopped);
  const std::string screen = screenDump();
  EXPECT_NE(screen.find(fault.file), std::string::npos) << screen;
  EXPECT_NE(screen.find("No space left on"), std::string::npos) << screen;
  EXPECT_NE(screen.find("The database files have not been changed."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Hit any key to continue."), std::string::npos);
  EXPECT_EQ(console.backend().pendingKeys(), 0u);  // waited for the key
  EXPECT_EQ(databaseFiles(), before);
  // The new files begun are gone, the one that failed and any before it.
  EXPECT_FALSE(dir.exists(kNewIndividualFile)) << screen;
  EXPECT_FALSE(dir.exists(kNewMarriageFile)) << screen;
  if (*fault.removed != '\0') {
    // The line end is part of the text looked for, so a list with a further file behind the
    // expected one does not match.
    const std::string removed = std::string("have been removed:\n") + fault.removed + "\n";
    EXPECT_NE(screen.find(removed), std::string::npos) << screen;
  } else {
    EXPECT_EQ(screen.find("have been removed"), std::string::npos) << screen;
  }
}

// A file long enough to go out in several runs of records and to be read in
// several windows: each write of the new file and each read of the old one
// is failed in turn, and each stops the run with the file and the reason
// named, the new file removed and the database files as they were. Without
// a fault the new file holds every record rebuilt.
TEST_F(RewriteTest, EveryWriteAndReadOfALargeFileFailedInTurn) {
  constexpr int32_t kRecords = 4000;  // about 360 KiB
  makeNumberedTable(3);
  std::vector<std::string> records;
  std::string expected = headerRecord(kRecords, kIndividualRecordLength);
  for (int32_t i = 0; i < kRecords; ++i) {
    // The references go round through names 1, 2, 3 and 1 again, and the expected file grows
    // alongside, record by record, behind the header.
    records.push_back(individualRecord(allRefs(static_cast<uint16_t>(1 + i % 3))));
    expected += built(true, records.back());
  }
  writeIndividuals(kRecords, records);
  state.individualCount = kRecords;
  const auto before = databaseFiles();

  int writes = 0;
  int reads = 0;
  {
    // A first run without faults gives the complete file to compare and counts the calls, so the
    // faults below follow the actual number of writes and reads instead of a fixed one.
    FaultyFileSystem counting(*hostFiles);
    state.files = &counting;
    ASSERT_EQ(runUntilExit([&] { rewriteIndividuals(state); }), -1);
    writes = counting.count("write", kNewIndividualFile);
    reads = counting.count("read", kIndividualFile);
    EXPECT_EQ(dir.read(kNewIndividualFile), expected);
  }
  // Guards against a file that goes through in a single call: at least 3 writes and 5 reads mean
  // that at least 8 failing runs follow.
  EXPECT_GE(writes, 3);
  EXPECT_GE(reads, 5);
  std::vector<Fault> faults;
  for (int n = 1; n <= writes; ++n) faults.push_back({"write", kNewIndividualFile, n, ENOSPC});
  for (int n = 1; n <= reads; ++n) faults.push_back({"read", kIndividualFile, n, ENOSPC});
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.operation + " " + std::to_string(fault.occurrence));
    // The run without faults left a complete new file behind, so it is removed first and each
    // round starts without one.
    std::filesystem::remove(dir.file(kNewIndividualFile));
    // Each round has its own screen and key queue, so the messages found below cannot come from
    // the round before.
    testing::HeadlessConsole fresh;
    FaultyFileSystem faulty(*hostFiles);
    faulty.addFault(fault);
    state.files = &faulty;
    fresh.keys({'x'});
    EXPECT_EQ(runUntilExit([&] { rewriteIndividuals(state); }), kExitStopped);
    const std::string screen = screenDump();
    EXPECT_NE(screen.find("Could not " + fault.operation), std::string::npos) << screen;
    EXPECT_NE(screen.find(fault.nameContains), std::string::npos) << screen;
    EXPECT_NE(screen.find("No space left on"), std::string::npos) << screen;
    EXPECT_NE(screen.find("The database files have not been changed."), std::string::npos) << screen;
    EXPECT_FALSE(dir.exists(kNewIndividualFile));
    EXPECT_EQ(databaseFiles(), before);
  }
}

// A .NEW file the run has not begun is not the run's to remove: one left by
// an earlier run stays when the writing fails.
TEST_F(RewriteTest, NewFileTheRunDidNotBeginStaysWhenTheWritingFails) {
  makeNumberedTable(3);
  writeIndividuals(1, {individualRecord(allRefs(1))});
  writeMarriages(0, {});
  dir.write(kNewMarriageFile, "left by an earlier run");
  state.individualCount = 1;
  FaultyFileSystem faulty(*hostFiles);
  faulty.addFault({"write", kNewIndividualFile, 1, ENOSPC});
  state.files = &faulty;
  console.keys({'x'});
  // Only the individuals are rewritten here, so the marriage file of the earlier run has not been
  // begun by this one when the clean-up takes place.
  EXPECT_EQ(runUntilExit([&] { rewriteIndividuals(state); }), kExitStopped);
  EXPECT_FALSE(dir.exists(kNewIndividualFile));
  EXPECT_EQ(dir.read(kNewMarriageFile), "left by an earlier run");
}

// A new file that cannot be removed after the failure is named with the
// system's reason; the others are still removed.
TEST_F(RewriteTest, NewFileThatCannotBeRemovedIsNamedWithTheReason) {
  writeOneOfEach();
  FaultyFileSystem faulty(*hostFiles);
  // The first fault stops the run once both new files have been begun. The second then meets the
  // clean-up, which has to go on to the marriage file after failing to delete the other.
  faulty.addFault({"write", kNewMarriageFile, 1, ENOSPC});
  faulty.addFault({"delete", kNewIndividualFile, 1, EACCES});
  state.files = &faulty;
  console.keys({'x'});
  EXPECT_EQ(rewriteBoth(), kExitStopped);
  const std::string screen = screenDump();
  EXPECT_NE(screen.find("No space left on"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Removing the new files failed:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Could not delete"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Permission denied"), std::string::npos) << screen;
  // The list of removed files must start with the marriage file, so the one that could not be
  // deleted is not claimed as removed.
  EXPECT_NE(screen.find("have been removed:\nMARR2.NEW\n"), std::string::npos) << screen;
  EXPECT_TRUE(dir.exists(kNewIndividualFile));
  EXPECT_FALSE(dir.exists(kNewMarriageFile));
}

// Each new file takes the permission bits of the file it replaces before
// anything is written into it: a database kept private stays private.
TEST_F(RewriteTest, NewFilesTakeTheModeOfTheFilesTheyReplace) {
  makeNumberedTable(3);
  writeIndividuals(1, {individualRecord(allRefs(1))});
  writeMarriages(1, {marriageRecord({1, 0, 0, 0, 0})});
  dir.write(kNewMarriageFile, "left by an earlier run");
  // A leftover open to everybody: the new file must not keep this mode just because it existed
  // already, but take 0640 from the marriage file it replaces.
  ASSERT_EQ(::chmod(dir.file(kNewMarriageFile).c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.file(kIndividualFile).c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.file(kMarriageFile).c_str(), 0640), 0);
  state.individualCount = 1;
  state.marriageCount = 1;
  FaultyFileSystem faulty(*hostFiles);
  state.files = &faulty;
  rewriteIndividuals(state);
  rewriteMarriages(state);
  struct stat info {};
  ASSERT_EQ(::stat(dir.file(kNewIndividualFile).c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type, which `stat` reports in the same
  // field.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(dir.file(kNewMarriageFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Set before the first byte went in.
  const auto& log = faulty.log();
  for (const char* fresh : {kNewIndividualFile, kNewMarriageFile}) {
    SCOPED_TRACE(fresh);
    const auto set = std::find_if(log.begin(), log.end(),
                                  [&](const std::string& line) { return line == "permissions " + state.dataPath + fresh; });
    const auto written = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.rfind("write ", 0) == 0 && line.find(fresh) != std::string::npos;
    });
    ASSERT_NE(set, log.end());
    // Both iterators point into the same log, so the smaller one is the earlier call: the
    // permissions come before the first write to that file.
    EXPECT_LT(set, written);
  }
}

// An owner or mode that cannot be given to a new file stops the run with the
// file and the system's reason, the new files removed, the database untouched.
TEST_F(RewriteTest, PermissionsThatCannotBeSetAreReported) {
  for (const char* fresh : {kNewIndividualFile, kNewMarriageFile}) {
    SCOPED_TRACE(fresh);
    // Sets up the table and both old files again in each round. In the second round the
    // individuals have been rewritten by the time the marriage file fails, so both new files have
    // to disappear.
    writeOneOfEach();
    FaultyFileSystem faulty(*hostFiles);
    faulty.addFault({"permissions", fresh, 1, EPERM});
    state.files = &faulty;
    const auto before = databaseFiles();
    console.keys({'x'});
    EXPECT_EQ(rewriteBoth(), kExitStopped);
    const std::string screen = screenDump();
    std::string unwrapped = screen;
    // The message may wrap at the edge of the screen in the middle of the system's reason, so line
    // ends are turned into blanks before that text is looked for.
    std::replace(unwrapped.begin(), unwrapped.end(), '\n', ' ');
    EXPECT_NE(screen.find("Could not set the permissions of"), std::string::npos) << screen;
    EXPECT_NE(unwrapped.find("Operation not permitted"), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string(fresh) + " cannot be given the permissions and owner of"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("The database files have not been changed."), std::string::npos) << screen;
    EXPECT_EQ(databaseFiles(), before);
    EXPECT_FALSE(dir.exists(kNewIndividualFile));
    EXPECT_FALSE(dir.exists(kNewMarriageFile));
    // Frees the table of this round before the next one builds its own.
    releaseAllArrays();
  }
}

// The last field follows from the run order. Opening the new individual file is the first step
// that creates anything, so a failure there leaves nothing to remove. From then on that file is on
// the list, even when it is complete and the marriages fail, and the marriage file joins it once
// it has been opened.
INSTANTIATE_TEST_SUITE_P(
    Faults, RewriteFaultTest,
    // The header and the records of a small file go out in one write;
    // EveryWriteAndReadOfALargeFileFailedInTurn takes the writes of a file
    // of several runs.
    ::testing::Values(FaultCase{"write", "INDIV2.NEW", 1, "INDIV2.NEW"},
                      FaultCase{"close", "INDIV2.NEW", 1, "INDIV2.NEW"},
                      FaultCase{"size", "INDIV2.NEW", 1, "INDIV2.NEW"},
                      FaultCase{"open", "INDIV2.NEW", 1, ""},
                      FaultCase{"read", "INDIV2.DAT", 2, "INDIV2.NEW"},
                      FaultCase{"open", "MARR2.NEW", 1, "INDIV2.NEW"},
                      FaultCase{"read", "MARR2.DAT", 1, "INDIV2.NEW"},  // before MARR2.NEW is opened
                      FaultCase{"write", "MARR2.NEW", 1, "INDIV2.NEW, MARR2.NEW"},
                      FaultCase{"close", "MARR2.NEW", 1, "INDIV2.NEW, MARR2.NEW"},
                      FaultCase{"size", "MARR2.NEW", 1, "INDIV2.NEW, MARR2.NEW"}));

}  // namespace
}  // namespace kinlex
