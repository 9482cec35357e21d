#include "rebuild/originals_beside.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/background_work.h"
#include "platform/program_exit.h"
#include "rebuild/copies_ahead_steps.h"

namespace kinlex {

// The making on the file-work thread: a file system of its own over the
// run's directory, the loading's fingerprints as they were when it began,
// and a record of the making of its own, which the program's thread takes
// back once the work has returned.
struct OriginalsBeside {
  std::unique_ptr<FileSystem> files;
  std::string dataPath;
  std::array<FileFingerprint, 3> loaded;
  OriginalsAhead ahead;
  std::atomic<bool> stop{false};      // set by the program's thread: the making ends before its next step
  std::atomic<bool> finished{false};  // the making has returned
  // Last, so that it goes first: waits for the work, which uses the rest.
  FileWorkBeside work;
  ~OriginalsBeside() {
    stop = true;
    work.wait();
  }
};

namespace {

using Stage = OriginalsAhead::Stage;

// On the file-work thread: the whole making, step by step, until the
// copies are ready, or given up, or the program's thread asks it to stop.
// Given up or stopped, its files are closed and the copies begun are left
// to the program's thread, which removes them or empties them as it does
// those the idle time gives up.
void makeBeside(OriginalsBeside& job) {
  const CopiesMaking m{*job.files, job.dataPath, job.loaded, job.ahead};
  if (!copiesWorthMaking(m)) {
    job.ahead.stage = Stage::None;
  } else {
    beginCopies(job.ahead);
    while (job.ahead.stage == Stage::Copying || job.ahead.stage == Stage::Syncing) {
      if (job.stop.load(std::memory_order_relaxed) || copiesStep(m) != 0) {
        closeCopies(job.ahead);
        break;
      }
    }
  }
  job.finished = true;
}

// The run ends before the replacement: the making beside stops, and the
// copies it began go.
std::string endBeside(RunState& state) {
  takeBackOriginalsBeside(state, true);
  return state.originalsAhead.begun ? dropOriginalsAhead(state) : "";
}

}  // namespace

bool startOriginalsBeside(RunState& state) {
  state.originalsAhead = OriginalsAhead{};
  if (!state.filesBeside) return false;
  auto job = std::make_shared<OriginalsBeside>();
  job->files = state.filesBeside();
  if (!job->files) return false;
  job->dataPath = state.dataPath;
  job->loaded = state.loadedFiles;
  OriginalsBeside* making = job.get();
  state.originalsAhead.stage = Stage::Beside;
  state.originalsAhead.beside = std::move(job);
  // Before the first copy can be made: the run's end removes them.
  RunState* run = &state;
  setExitCleanup([run] { return endBeside(*run); });
  if (making->work.start([making] { makeBeside(*making); })) return true;
  setExitCleanup(nullptr);
  state.originalsAhead = OriginalsAhead{};
  return false;
}

bool originalsBesideUnderWay(const RunState& state) {
  const OriginalsAhead& ahead = state.originalsAhead;
  return ahead.stage == Stage::Beside && !ahead.beside->finished;
}

void takeBackOriginalsBeside(RunState& state, bool stop) {
  if (state.originalsAhead.stage != Stage::Beside) return;
  const std::shared_ptr<OriginalsBeside> job = state.originalsAhead.beside;
  if (stop) job->stop = true;
  job->work.wait();
  state.originalsAhead = std::move(job->ahead);
}

}  // namespace kinlex
