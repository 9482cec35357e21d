#include "table/name_loading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layout/formats.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "platform/work_threads.h"
#include "run/name_entries.h"
#include "store/array_slots.h"
#include "store/virtual_array.h"
#include "styling/capitalize.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"
#include "table/alphabetize.h"

namespace kinlex {
namespace {

using testing::HeadlessConsole;
using testing::runUntilExit;
using testing::screenRow;
using testing::TempDir;

// A header record stating `count` as text in bytes 2-11.
std::string header(const std::string& countText) {
  std::string h = " " + countText;
  h.resize(kNameRecordLength, ' ');
  return h;
}

// A name record with the 17 name bytes given (zero-padded) and links that
// the load must not carry over.
std::string nameRecord(const std::string& nameBytes) {
  std::string r = "\x05\x01";
  std::string text = nameBytes;
  text.resize(17, '\0');
  r += text;
  r += "\x07\x02";
  return r;
}

class NameLoadingTest : public ::testing::Test {
 protected:
  HeadlessConsole console;
  TempDir dir;
  std::unique_ptr<FileSystem> files = makeHostFileSystem();
  RunState state;

  void SetUp() override {
    releaseAllArrays();
    workEntry = NameEntry{};
    arrayRequest = ArrayRequest{};
    initRunState(state);
    state.files = files.get();
    state.dataPath = testing::dosDirectory(dir.path());
  }
  void TearDown() override { releaseAllArrays(); }

  void writeNameFile(const std::string& countText, const std::vector<std::string>& names) {
    std::string bytes = header(countText);
    for (const std::string& n : names) bytes += nameRecord(n);
    dir.write("NAME2.DAT", bytes);
  }

  // Loading from a fresh table with fault made on the host files ends the
  // run, the screen naming NAME2.DAT and the system's reason.
  void expectLoadStoppedBy(const Fault& fault) {
    releaseAllArrays();
    FaultyFileSystem faulty(*files);
    faulty.addFault(fault);
    state.files = &faulty;
    console.keys({'x'});
    EXPECT_EQ(runUntilExit([&] { loadNames(state); }), kExitStopped);
    const std::string screen = testing::screenDump();
    EXPECT_NE(screen.find("NAME2.DAT"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Input/output error"), std::string::npos) << screen;
  }

  NameEntry entry(int32_t index) {
    NameEntry e{};
    EXPECT_EQ(fetchElement(state.tableHandle, index, &e), 0);
    return e;
  }
};

// Texts of every length from none to all 17 bytes, with bytes a word at a
// time must keep apart (blanks inside, bytes above 127, a zero's
// neighbours): each entry holds the restyled text cut to 16 and padded
// with blanks, and the fingerprint noted for it is that of the text as
// the file holds it, cut and padded the same way.
TEST_F(NameLoadingTest, TextsOfEveryLengthArePaddedAndFingerprintedAsTheFileHoldsThem) {
  const std::string letters =
      "ab\xE9 DE\x80"
      "FGH\x01IJKLMQ";  // 17 bytes, no zero
  ASSERT_EQ(letters.size(), 17u);
  std::vector<std::string> texts;
  for (size_t length = 0; length <= 17; ++length) texts.push_back(letters.substr(0, length));
  writeNameFile(std::to_string(texts.size()), texts);
  ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);
  ASSERT_EQ(state.edits.loadedNameFingerprints.size(), texts.size() + 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    std::string asLoaded = texts[i].substr(0, 16);
    asLoaded.resize(16, ' ');
    EXPECT_EQ(state.edits.loadedNameFingerprints[i + 1], nameTextFingerprint(asLoaded.c_str()));
    std::string styled = texts[i];
    capitalizeName(styled, state.rules);
    styled = styled.substr(0, 16);
    styled.resize(16, ' ');
    EXPECT_EQ(entryName(entry(static_cast<int32_t>(i + 1))), styled);
  }
}

// Name texts for the loads on several threads: every length from none to
// all 17 bytes, names the rules restyle (prefixes, particles, joining
// words, apostrophes, marks), bytes above 127 and a zero inside.
std::vector<std::string> variedNames(int count) {
  static const std::vector<std::string> kKinds = {"",
                                                  "A",
                                                  "IV",
                                                  "MCDONALD",
                                                  "macintosh",
                                                  "o'brien's farm",
                                                  "DE LA CRUZ",
                                                  "SMITH AND JONES",
                                                  "of the VALE",
                                                  "ann-marie/rose",
                                                  "\xC9MILE (JR.)",
                                                  std::string("AB\0CD", 5),
                                                  "ABCDEFGHIJKLMNOPQ",
                                                  "usa",
                                                  "x y z w v u t s"};
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name = kKinds[static_cast<size_t>(i) % kKinds.size()];
    // A number behind makes the names differ; each kind is cut to every
    // length in turn.
    name += " " + std::to_string(i);
    name.resize(std::min<size_t>(name.size(), static_cast<size_t>(i * 7) % 18));
    names.push_back(name);
  }
  return names;
}

// The name texts' entries as a load must make them, one by one: the
// restyled text cut to 16 and padded, the old number, the rest zeros.
std::string expectedTable(const std::vector<std::string>& names, const CapitalizationRules& rules) {
  std::string bytes(sizeof(NameEntry), '\0');
  for (size_t i = 0; i < names.size(); ++i) {
    std::string text = names[i].substr(0, names[i].find('\0'));
    capitalizeName(text, rules);
    NameEntry e{};
    setEntryName(e, text);
    e.oldNumber = static_cast<int32_t>(i + 1);
    bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
  }
  return bytes;
}

// Sets the work threads' limit for a test and gives back the usual one.
struct ThreadLimit {
  explicit ThreadLimit(uint32_t threads) { setWorkThreadLimit(threads); }
  ~ThreadLimit() { setWorkThreadLimit(4); }
};

// A load begun afresh on `threads` threads: no arrays, workEntry cleared.
struct FreshLoadOnThreads {
  explicit FreshLoadOnThreads(uint32_t threads) : limit(threads) {
    releaseAllArrays();
    workEntry = NameEntry{};
  }
  ThreadLimit limit;
};

// What a load left: every byte of the table's entries, the fingerprints
// and workEntry.
struct LoadResult {
  int status = 0;
  std::string table;
  std::vector<uint64_t> fingerprints;
  std::string workEntryBytes;
  std::string screen;
};

// Loads on one thread and on four the same table, the same fingerprints and
// the same workEntry as making each entry in turn would, for counts of none,
// one and around the sizes the work is split at.
TEST_F(NameLoadingTest, LoadingOnSeveralThreadsMakesWhatOneThreadMakes) {
  state.rules.alwaysCapitalizeFirst = true;
  state.rules.capitalizeAfterMc = true;
  state.rules.capitalizeAfterMac = true;
  for (const int count : {0, 1, 2, 17, 2047, 4095, 4096, 4097, 16383, 16384, 32769, 65535}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> names = variedNames(count);
    writeNameFile(std::to_string(count), names);
    std::vector<LoadResult> results;
    for (const uint32_t threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      const FreshLoadOnThreads fresh(threads);
      LoadResult r;
      ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);
      ArrayReadView table;
      ASSERT_TRUE(readNameEntries(state.tableHandle, count, &table));
      ASSERT_EQ(table.elementCount, static_cast<uint32_t>(count) + 1);
      r.table.assign(reinterpret_cast<const char*>(table.base), table.elementCount * sizeof(NameEntry));
      r.fingerprints = state.edits.loadedNameFingerprints;
      r.workEntryBytes.assign(reinterpret_cast<const char*>(&workEntry), sizeof workEntry);
      r.screen = testing::screenDump();
      results.push_back(r);
    }
    EXPECT_TRUE(results[0].table == results[1].table);
    EXPECT_EQ(results[0].fingerprints, results[1].fingerprints);
    EXPECT_EQ(results[0].workEntryBytes, results[1].workEntryBytes);
    EXPECT_EQ(results[0].screen, results[1].screen);
    const std::string expected = expectedTable(names, state.rules);
    EXPECT_TRUE(results[1].table == expected);
    ASSERT_EQ(results[1].fingerprints.size(), names.size() + 1);
    EXPECT_EQ(results[1].fingerprints[0], 0u);
    for (size_t i = 0; i < names.size(); ++i) {
      std::string asLoaded = names[i].substr(0, std::min<size_t>(names[i].find('\0'), 16));
      asLoaded.resize(16, ' ');
      if (results[1].fingerprints[i + 1] != nameTextFingerprint(asLoaded.c_str())) {
        ADD_FAILURE() << "fingerprint of name " << i + 1;
        break;
      }
    }
    // workEntry as the last entry stored left it.
    EXPECT_EQ(results[1].workEntryBytes, expected.substr(expected.size() - sizeof(NameEntry)));
  }
}

// A read that fails behind the first ones, on one thread and on four: the
// same screen, the entries before the failed name made, it and those
// behind it as the table was created, and a fingerprint for each name made.
TEST_F(NameLoadingTest, FailedReadOnSeveralThreadsLeavesWhatOneThreadLeaves) {
  const int count = 20000;
  const std::vector<std::string> names = variedNames(count);
  writeNameFile(std::to_string(count), names);
  const std::string expected = expectedTable(names, state.rules);
  for (const int failing : {2, 4, 7}) {
    SCOPED_TRACE(failing);
    std::vector<LoadResult> results;
    for (const uint32_t threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      const FreshLoadOnThreads fresh(threads);
      FaultyFileSystem faulty(*files);
      faulty.addFault(Fault{"read", "NAME2.DAT", failing, EIO});
      state.files = &faulty;
      console.keys({'x'});
      LoadResult r;
      r.status = runUntilExit([&] { loadNames(state); });
      state.files = files.get();
      ArrayReadView table;
      ASSERT_TRUE(readNameEntries(state.tableHandle, count, &table));
      r.table.assign(reinterpret_cast<const char*>(table.base), table.elementCount * sizeof(NameEntry));
      r.fingerprints = state.edits.loadedNameFingerprints;
      r.workEntryBytes.assign(reinterpret_cast<const char*>(&workEntry), sizeof workEntry);
      r.screen = testing::screenDump();
      results.push_back(r);
    }
    EXPECT_EQ(results[1].status, kExitStopped);
    EXPECT_EQ(results[0].status, results[1].status);
    EXPECT_TRUE(results[0].table == results[1].table);
    EXPECT_EQ(results[0].fingerprints, results[1].fingerprints);
    EXPECT_EQ(results[0].workEntryBytes, results[1].workEntryBytes);
    EXPECT_EQ(results[0].screen, results[1].screen);
    EXPECT_NE(results[1].screen.find("Input/output error"), std::string::npos) << results[1].screen;
    // Names 1..made were read; the rest hold the creation fill (zeros).
    const size_t made = results[1].fingerprints.size() - 1;
    ASSERT_GT(made, 0u);
    ASSERT_LT(made, names.size());
    const size_t madeBytes = (made + 1) * sizeof(NameEntry);
    EXPECT_TRUE(results[1].table.substr(0, madeBytes) == expected.substr(0, madeBytes));
    EXPECT_TRUE(results[1].table.substr(madeBytes) == std::string(results[1].table.size() - madeBytes, '\0'));
    // workEntry: the last entry made, with the failed name's number.
    NameEntry left{};
    std::memcpy(&left, expected.data() + made * sizeof(NameEntry), sizeof left);
    left.oldNumber = static_cast<int32_t>(made + 1);
    EXPECT_EQ(results[1].workEntryBytes, std::string(reinterpret_cast<const char*>(&left), sizeof left));
  }
}

TEST_F(NameLoadingTest, EntriesHoldTheRestyledNamesInFileOrder) {
  writeNameFile("3", {"SMITH ", "MCDONALD", "o'brien"});
  state.rules.capitalizeAfterMc = true;
  ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);

  EXPECT_EQ(state.nameCount, 3);
  EXPECT_EQ(state.tableHandle, 511);
  EXPECT_EQ(arrayElementCount(state.tableHandle), 4);
  const std::vector<std::string> expected = {"Smith           ", "McDonald        ", "o'Brien         "};
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const NameEntry e = entry(i);
    EXPECT_EQ(entryName(e), expected[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(e.oldNumber, i);
    EXPECT_EQ(e.useCount, 0);
    EXPECT_EQ(e.newNumber, 0);
    EXPECT_EQ(e.leftLink, 0);
    EXPECT_EQ(e.rightLink, 0);
    EXPECT_EQ(std::string(e.upperName, 16), std::string(16, '\0'));
  }
  const NameEntry zero{};
  const NameEntry first = entry(0);
  EXPECT_EQ(std::memcmp(&first, &zero, sizeof zero), 0);

  // The phase's screen: its message and a full progress bar.
  EXPECT_EQ(state.phaseMessage, "Gathering information");
  EXPECT_NE(screenRow(22).find("Gathering information"), std::string::npos);
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
  EXPECT_EQ(screenRow(25), "  100 " + std::string(50, '\xDF'));
}

TEST_F(NameLoadingTest, NameBytesAreCutAtTheFirstZeroAndToSixteenCharacters) {
  writeNameFile("  4      ", {std::string("ABCDEFGHIJKLMNOPQ"), std::string("\0JUNK", 5), std::string("AB\0CD", 5),
                               "JONES    "});
  ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);
  ASSERT_EQ(state.nameCount, 4);
  EXPECT_EQ(entryName(entry(1)), "Abcdefghijklmnop");  // restyled whole, then the 17th lost
  EXPECT_EQ(entryName(entry(2)), std::string(16, ' '));
  EXPECT_EQ(entryName(entry(3)), "AB              ");
  EXPECT_EQ(entryName(entry(4)), "Jones           ");
}

TEST_F(NameLoadingTest, RecordsBehindTheStatedCountAreNotRead) {
  writeNameFile("1", {"ONE", "TWO"});
  ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);
  EXPECT_EQ(arrayElementCount(state.tableHandle), 2);
  EXPECT_EQ(entryName(entry(1)), "One             ");
}

TEST_F(NameLoadingTest, LargeDatabasesLoad) {
  std::vector<std::string> names;
  for (int i = 0; i < 20200; ++i) names.push_back("N" + std::to_string(i));
  writeNameFile("20200", names);
  ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);
  EXPECT_EQ(state.nameCount, 20200);
  EXPECT_EQ(entryName(entry(20200)), "N20199          ");
}

TEST_F(NameLoadingTest, HeaderOfNoNamesGivesOneEntryAndTheAlphabetizingReportsBounds) {
  writeNameFile("", {});
  ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);
  EXPECT_EQ(state.nameCount, 0);
  EXPECT_EQ(arrayElementCount(state.tableHandle), 1);

  console.keys({'x'});
  EXPECT_EQ(runUntilExit([&] { alphabetizeNames(state); }), kExitStopped);
  EXPECT_EQ(screenRow(1), "Arrary bounds error.");
  EXPECT_EQ(screenRow(3), "Hit any key to continue.");
}

TEST_F(NameLoadingTest, TableThatCannotBeCreatedEndsTheRunWithItsCode) {
  // 52 x 100,000,001 bytes do not fit in 32 bits.
  writeNameFile("100000000", {"ANN"});
  EXPECT_EQ(runUntilExit([&] { loadNames(state); }), kExitStopped);
  EXPECT_EQ(screenRow(1), "An error occurred while creating the array for names.");
  EXPECT_EQ(screenRow(2), "Error was-1");
  EXPECT_EQ(screenRow(3), "");
  EXPECT_EQ(console.backend().pendingKeys(), 0u);
  uint8_t probe = 0;
  EXPECT_EQ(fetchElement(511, 0, &probe), -1);  // no array was made
  EXPECT_EQ(state.tableHandle, 0);
}

TEST_F(NameLoadingTest, FileFailuresEndTheRunNamingTheFile) {
  // No NAME2.DAT at all, a header cut short, and fewer records than stated.
  for (const std::string& bytes : {std::string(), std::string(" 2   "), header("2") + nameRecord("ANN")}) {
    SCOPED_TRACE(bytes.size());
    releaseAllArrays();
    if (bytes.empty())
      std::remove(dir.file("NAME2.DAT").c_str());
    else
      dir.write("NAME2.DAT", bytes);
    console.keys({'x'});
    EXPECT_EQ(runUntilExit([&] { loadNames(state); }), kExitStopped);
    EXPECT_NE(testing::screenDump().find("NAME2.DAT"), std::string::npos) << testing::screenDump();
    EXPECT_NE(testing::screenDump().find("Hit any key to continue."), std::string::npos);
  }
  // The database file is only read.
  EXPECT_EQ(dir.read("NAME2.DAT"), header("2") + nameRecord("ANN"));
}

// A name file longer than one read: the read of the names behind the first
// ones fails.
TEST_F(NameLoadingTest, FailingReadOfLaterNamesEndsTheRun) {
  std::vector<std::string> names;
  for (int i = 0; i < 4000; ++i) names.push_back("N" + std::to_string(10000 + i));
  writeNameFile("4000", names);
  const std::string before = dir.read("NAME2.DAT");
  int reads = 0;
  {
    FaultyFileSystem counting(*files);
    state.files = &counting;
    ASSERT_EQ(runUntilExit([&] { loadNames(state); }), -1);
    EXPECT_EQ(state.nameCount, 4000);
    reads = counting.count("read", "NAME2.DAT");
  }
  ASSERT_GE(reads, 2);
  for (int n = 2; n <= reads; ++n) {
    SCOPED_TRACE("read " + std::to_string(n));
    expectLoadStoppedBy(Fault{"read", "NAME2.DAT", n, EIO});
  }
  EXPECT_EQ(dir.read("NAME2.DAT"), before);
}

TEST_F(NameLoadingTest, FailingReadsAndCloseEndTheRun) {
  writeNameFile("3", {"ANN", "BOB", "CY"});
  const std::string before = dir.read("NAME2.DAT");
  // The read of the header (with the names behind it), and the close.
  for (const Fault& fault : {Fault{"read", "NAME2.DAT", 1, EIO}, Fault{"close", "NAME2.DAT", 1, EIO}}) {
    SCOPED_TRACE(fault.operation + std::to_string(fault.occurrence));
    expectLoadStoppedBy(fault);
  }
  EXPECT_EQ(dir.read("NAME2.DAT"), before);
}

}  // namespace
}  // namespace kinlex
