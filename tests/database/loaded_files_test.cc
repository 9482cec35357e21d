#include "database/loaded_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "database_fixture.h"
#include "platform/background_work.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "support/fault_enumeration.h"
#include "support/thread_waits.h"

namespace kinlex {
namespace {

using testing::allRefs;
using testing::DatabaseFixture;
using testing::individualRecord;
using testing::marriageRecord;
using testing::runUntilExit;
using testing::screenDump;

// The screen as one flow of text, rows joined by a blank.
std::string flow() {
  std::string all;
  for (char c : screenDump()) all += c == '\n' ? ' ' : c;
  std::string squeezed;
  for (char c : all)
    if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
  return squeezed;
}

class LoadedFilesTest : public DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    writeNames(3, {"Adams", "Baker", "Name"});
    writeIndividuals(2, {individualRecord(allRefs(1)), individualRecord(allRefs(2))});
    writeMarriages(1, {marriageRecord({1, 2, 0, 0, 0})});
  }

  // Keeps the time of last change as it was: only the bytes tell.
  void rewriteKeepingTime(const char* name, const std::string& bytes) {
    const auto when = std::filesystem::last_write_time(dir.file(name));
    dir.write(name, bytes);
    std::filesystem::last_write_time(dir.file(name), when);
  }

  // The check after the change; the run must stop after a key with the
  // status given and the directory as the change left it.
  std::string stopAfter(const std::function<void()>& change, int status) {
    change();
    const auto before = dir.snapshot();
    console.keys({kKeyEnter});
    EXPECT_EQ(runUntilExit([&] { checkLoadedFilesUnchanged(state); }), status);
    EXPECT_EQ(console.backend().pendingKeys(), 0u);
    EXPECT_EQ(dir.snapshot(), before);
    return flow();
  }
};

TEST_F(LoadedFilesTest, UnchangedFilesPassAndAChangeToAnyOfThemStopsTheRunNamingIt) {
  struct Case {
    const char* label;
    const char* file;
    std::function<void()> change;
    const char* told;
  };
  const std::string individual = individualRecord(allRefs(3));
  const std::vector<Case> cases = {
      {"records appended with the count raised", kIndividualFile,
       [&] {
         writeIndividuals(3, {individualRecord(allRefs(1)), individualRecord(allRefs(2)), individual});
       },
       "its size is now 368 bytes instead of 276"},
      {"bytes changed in place, time kept", kMarriageFile,
       [this] {
         std::string bytes = dir.read(kMarriageFile);
         bytes[30] ^= 1;
         rewriteKeepingTime(kMarriageFile, bytes);
       },
       "its contents differ"},
      {"touched: the same bytes, a later time", kNameFile,
       [this] {
         const std::string name = dir.file(kNameFile);
         std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) + std::chrono::seconds(5));
       },
       "its time of last change is not the one it had"},
      {"replaced by a copy of itself", kIndividualFile,
       [this] {
         const std::string bytes = dir.read(kIndividualFile);
         dir.write("COPY", bytes);
         std::filesystem::rename(dir.file("COPY"), dir.file(kIndividualFile));
       },
       "it is another file now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    noteLoadedFiles(state);
    EXPECT_EQ(runUntilExit([&] { checkLoadedFilesUnchanged(state); }), -1) << "unchanged files stopped the run";
    const std::string shown = stopAfter(c.change, kExitRefused);
    EXPECT_NE(shown.find(state.dataPath + c.file + " has been changed since KINLEX read it: " + c.told + "."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Nothing has been written"), std::string::npos) << shown;
    EXPECT_NE(shown.find("KINLEX has stopped."), std::string::npos) << shown;
  }
}

TEST_F(LoadedFilesTest, ARemovedFileIsNamed) {
  noteLoadedFiles(state);
  const std::string shown = stopAfter([&] { std::filesystem::remove(dir.file(kMarriageFile)); }, kExitRefused);
  EXPECT_NE(shown.find(state.dataPath + kMarriageFile + " has been removed since KINLEX read it."),
            std::string::npos)
      << shown;
}

// The second look, after the rewrite: the .NEW files the run had begun go
// with the refusal, and the message says so; the database files stay.
TEST_F(LoadedFilesTest, AfterTheRewriteTheBegunNewFilesAreRemovedWithTheRefusal) {
  noteLoadedFiles(state);
  dir.write(kNewIndividualFile, "new individuals");
  dir.write(kNewMarriageFile, "new marriages");
  state.newFilesBegun = {state.dataPath + kNewIndividualFile, state.dataPath + kNewMarriageFile};
  const std::string names = dir.read(kNameFile);
  const std::string marriages = dir.read(kMarriageFile);
  writeIndividuals(3, {individualRecord(allRefs(1)), individualRecord(allRefs(2)), individualRecord(allRefs(3))});
  const std::string individuals = dir.read(kIndividualFile);
  console.keys({kKeyEnter});
  EXPECT_EQ(runUntilExit([&] { checkLoadedFilesUnchanged(state); }), kExitRefused);
  const std::string shown = flow();
  EXPECT_NE(shown.find(state.dataPath + kIndividualFile + " has been changed since KINLEX read it"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("have been removed: INDIV2.NEW, MARR2.NEW"), std::string::npos) << shown;
  EXPECT_NE(shown.find("The database files have not been changed."), std::string::npos) << shown;
  EXPECT_FALSE(dir.exists(kNewIndividualFile));
  EXPECT_FALSE(dir.exists(kNewMarriageFile));
  EXPECT_EQ(dir.read(kNameFile), names);
  EXPECT_EQ(dir.read(kIndividualFile), individuals);
  EXPECT_EQ(dir.read(kMarriageFile), marriages);
}

// Every call of the fingerprint, at loading and at the check, fails in turn:
// the run stops with the file layer's message, nothing written.
TEST_F(LoadedFilesTest, EveryFailingCallIsReportedAndNothingIsWritten) {
  std::vector<std::string> log;
  {
    FaultyFileSystem fs(*state.files);
    state.files = &fs;
    noteLoadedFiles(state);
    EXPECT_EQ(runUntilExit([&] { checkLoadedFilesUnchanged(state); }), -1);
    log = fs.log();
    state.files = &fs.inner();
  }
  std::vector<Fault> faults;
  for (const char* operation : {"fileinfo", "open", "read", "close"})
    for (const char* file : {kNameFile, kIndividualFile, kMarriageFile}) {
      int calls = 0;
      for (const std::string& entry : log)
        calls += entry.rfind(std::string(operation) + " ", 0) == 0 && entry.find(file) != std::string::npos;
      ASSERT_GT(calls, 0) << operation << " " << file;
      for (int n = 1; n <= calls; ++n) faults.push_back({operation, file, n, EIO});
    }
  ASSERT_GE(faults.size(), 24u);
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.operation + " " + fault.nameContains + " #" + std::to_string(fault.occurrence));
    FileSystem& host = *hostFiles;
    FaultyFileSystem fs(host);
    fs.addFault(fault);
    state.files = &fs;
    const auto before = dir.snapshot();
    console.keys({kKeyEnter});
    const int status = runUntilExit([&] {
      noteLoadedFiles(state);
      checkLoadedFilesUnchanged(state);
    });
    state.files = &host;
    EXPECT_EQ(status, kExitStopped);
    EXPECT_EQ(console.backend().pendingKeys(), 0u);
    EXPECT_NE(flow().find("Input/output error"), std::string::npos) << flow();
    EXPECT_EQ(dir.snapshot(), before);
  }
}

// The look begun beside the run and ended, against the look in turn, after
// the same change or with the same call failing (through the file system
// beside, or the run's): the same status, screen and files left, with no
// new file begun and with new files begun. Unchanged files pass both.
TEST_F(LoadedFilesTest, ALookBesideEndsTheRunAsTheLookInTurnDoes) {
  if (!testing::enoughProcessors()) GTEST_SKIP() << "one processor: the look is taken in turn";
  // Each file system beside passes every call to `beside`, over a host file
  // system of its own.
  std::unique_ptr<FileSystem> besideHost = makeHostFileSystem();
  FaultyFileSystem beside(*besideHost);
  const auto filesBeside = [&beside] { return std::make_unique<FaultyFileSystem>(static_cast<FileSystem&>(beside)); };
  struct Outcome {
    int status;
    std::string shown;
    std::vector<std::pair<std::string, std::string>> files;
  };
  // One look, beside or in turn, after `change`, with `fault` on the file
  // system it takes the look through.
  const auto look = [&](bool besideTheRun, bool newFilesBegun, const std::function<void()>& change,
                        const Fault* fault) {
    SetUp();
    noteLoadedFiles(state);
    if (newFilesBegun) {
      dir.write(kNewIndividualFile, "new individuals");
      state.newFilesBegun = {state.dataPath + kNewIndividualFile};
    }
    if (change) change();
    beside.clearFaults();
    FaultyFileSystem run(*hostFiles);
    if (fault) (besideTheRun ? beside : run).addFault(*fault);
    state.files = &run;
    state.filesBeside = besideTheRun ? std::function<std::unique_ptr<FileSystem>()>(filesBeside) : nullptr;
    const size_t besideCalls = beside.log().size();
    console.keys({kKeyEnter});
    Outcome outcome;
    outcome.status = runUntilExit([&] {
      beginLookAtLoadedFiles(state);
      endLookAtLoadedFiles(state);
    });
    if (besideTheRun) {
      EXPECT_GT(beside.log().size(), besideCalls) << "looked at beside";
      for (const std::string& call : run.log()) EXPECT_EQ(call.find(".DAT"), std::string::npos) << call;
    }
    state.files = hostFiles.get();
    state.filesBeside = nullptr;
    outcome.shown = flow();
    outcome.files = dir.snapshot();
    return outcome;
  };
  struct Case {
    const char* label;
    std::function<void()> change;
  };
  const std::vector<Case> changes = {
      {"unchanged", nullptr},
      {"records appended",
       [this] {
         writeIndividuals(3,
                          {individualRecord(allRefs(1)), individualRecord(allRefs(2)), individualRecord(allRefs(3))});
       }},
      {"bytes changed in place, time kept",
       [this] {
         std::string bytes = dir.read(kMarriageFile);
         bytes[30] ^= 1;
         rewriteKeepingTime(kMarriageFile, bytes);
       }},
      {"removed", [this] { std::filesystem::remove(dir.file(kNameFile)); }},
  };
  // Every call of a clean look, failed in turn.
  look(true, false, nullptr, nullptr);
  const size_t from = beside.log().size();
  look(true, false, nullptr, nullptr);
  const std::vector<std::string> calls(beside.log().begin() + static_cast<long>(from), beside.log().end());
  const auto faults = testing::faultForEachCall(calls);
  ASSERT_GE(faults.size(), 3u * 4);
  for (bool newFilesBegun : {false, true}) {
    for (const Case& c : changes) {
      SCOPED_TRACE(std::string(c.label) + (newFilesBegun ? ", new files begun" : ""));
      const Outcome inTurn = look(false, newFilesBegun, c.change, nullptr);
      const Outcome besideTheRun = look(true, newFilesBegun, c.change, nullptr);
      EXPECT_EQ(besideTheRun.status, inTurn.status);
      EXPECT_EQ(besideTheRun.shown, inTurn.shown);
      EXPECT_EQ(besideTheRun.files, inTurn.files);
      EXPECT_EQ(inTurn.status, c.change ? kExitRefused : -1);
    }
    for (const auto& [fault, call] : faults) {
      SCOPED_TRACE(call + (newFilesBegun ? ", new files begun" : ""));
      const Outcome inTurn = look(false, newFilesBegun, nullptr, &fault);
      const Outcome besideTheRun = look(true, newFilesBegun, nullptr, &fault);
      EXPECT_EQ(besideTheRun.status, inTurn.status);
      EXPECT_EQ(besideTheRun.shown, inTurn.shown);
      EXPECT_EQ(besideTheRun.files, inTurn.files);
      EXPECT_NE(inTurn.status, -1) << "the failure ends the run";
    }
  }
}

// A look begun beside and not ended when the next is begun: it is ended
// then, so that what it found still stops the run, even when the file is
// back as it was by the time of the next look.
TEST_F(LoadedFilesTest, ALookNotEndedIsEndedByTheNextOne) {
  if (!testing::enoughProcessors()) GTEST_SKIP() << "one processor: the look is taken in turn";
  noteLoadedFiles(state);
  const std::string loaded = dir.read(kIndividualFile);
  const auto when = std::filesystem::last_write_time(dir.file(kIndividualFile));
  writeIndividuals(3, {individualRecord(allRefs(1)), individualRecord(allRefs(2)), individualRecord(allRefs(3))});
  state.filesBeside = [] { return makeHostFileSystem(); };
  console.keys({kKeyEnter});
  const int status = runUntilExit([&] {
    beginLookAtLoadedFiles(state);
    // Once the file-work thread takes other work, the look has returned.
    FileWorkBeside after;
    while (!after.start([] {})) std::this_thread::yield();
    after.wait();
    rewriteKeepingTime(kIndividualFile, loaded);
    std::filesystem::last_write_time(dir.file(kIndividualFile), when);
    beginLookAtLoadedFiles(state);
    endLookAtLoadedFiles(state);
  });
  state.filesBeside = nullptr;
  EXPECT_EQ(status, kExitRefused);
  EXPECT_NE(flow().find(state.dataPath + kIndividualFile + " has been changed since KINLEX read it"), std::string::npos)
      << flow();
}

}  // namespace
}  // namespace kinlex
