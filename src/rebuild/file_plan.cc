/*
 * Turns a list of single-name directory changes into numbered moments, keeps the list as checked
 * journal text, and carries the directory forward to its end or back to its start. The moment
 * index ties the parts together: findMoment gets one from the names present, and runPlanFrom and
 * undoPlanFrom take it and look up the step to go on with. planMoments (the names) and
 * momentPlaces (the steps) must therefore add their moments in the same order. Plans read from
 * disk pass planIsSound first, since a moment can be told from names only when no two look alike.
 */
#include "rebuild/file_plan.h"

#include <cerrno>
#include <algorithm>
#include <memory>
#include <sstream>

namespace kinlex {
namespace {

constexpr const char* kFirstLine = "KINLEX file plan journal 1";

// Where each moment stands: the step that comes next, and whether the
// moment is the middle of that step's rename (both names there).
struct MomentPlace {
  // Equal to the number of steps at the last moment, so check it before using it as an index.
  size_t nextStep;
  bool midRename;
};

// Must add moments exactly as planMoments does, because an index found in one list is used in the
// other. A rename followed by a deletion gives (0, no), (0, yes), (1, no), (2, no): four moments
// for two steps.
std::vector<MomentPlace> momentPlaces(const FilePlan& plan) {
  std::vector<MomentPlace> places = {{0, false}};
  for (size_t k = 0; k < plan.steps.size(); ++k) {
    if (plan.steps[k].kind == PlanStep::Kind::Rename) places.push_back({k, true});
    places.push_back({k + 1, false});
  }
  return places;
}

std::set<std::string> initialNames(const FilePlan& plan) {
  std::set<std::string> seen, present;
  auto first = [&](const std::string& name, bool there) {
    if (seen.insert(name).second && there) present.insert(name);
  };
  for (const PlanStep& step : plan.steps) {
    first(step.name, step.kind != PlanStep::Kind::Create);
    if (step.kind == PlanStep::Kind::Rename) first(step.newName, false);
  }
  return present;
}

// A bare name of the directory: letters, digits and one dot, as the
// program's own names are; nothing that could reach another directory.
bool plainName(const std::string& name) {
  if (name.empty() || name.size() > 12) return false;
  int dots = 0;
  // Lower-case letters are refused and the underscore passes. Blanks must stay out too, because
  // decodeFilePlan splits a step's line into words at them.
  for (char c : name) {
    if (c == '.') {
      ++dots;
    } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
  }
  return dots == 1 && name.front() != '.' && name.back() != '.';
}

// Copies the reason at once, before another call of the file layer can replace it, and returns -1
// so that a caller can fail in one statement.
int changeFailed(FileSystem& fs, FileError* failure) {
  *failure = fs.lastError();
  return -1;
}

// Called after each change, so that one step's names are on disk before the next step is begun.
int syncAfter(FileSystem& fs, const std::string& dataPath, FileError* failure) {
  return fs.syncDirectory(dataPath) == 0 ? 0 : changeFailed(fs, failure);
}

}  // namespace

std::set<std::string> planNames(const FilePlan& plan) {
  std::set<std::string> names;
  for (const PlanStep& step : plan.steps) {
    names.insert(step.name);
    // For the other kinds newName is empty, and findMoment would then ask about the directory path
    // itself.
    if (step.kind == PlanStep::Kind::Rename) names.insert(step.newName);
  }
  return names;
}

std::vector<std::set<std::string>> planMoments(const FilePlan& plan) {
  std::vector<std::set<std::string>> moments = {initialNames(plan)};
  for (const PlanStep& step : plan.steps) {
    std::set<std::string> names = moments.back();
    switch (step.kind) {
      case PlanStep::Kind::Rename:
        // The moment with both names is recorded before the old one goes: {A.X}, then {A.X, B.X},
        // then {B.X}.
        names.insert(step.newName);
        moments.push_back(names);
        names.erase(step.name);
        break;
      case PlanStep::Kind::Create:
        names.insert(step.name);
        break;
      case PlanStep::Kind::Delete:
        names.erase(step.name);
        break;
    }
    moments.push_back(names);
  }
  return moments;
}

// Replays the steps on the set of names. A name's first mention agrees with initialNames by
// construction, so the tests for presence catch later mentions, and also a rename of a file to its
// own name.
bool planIsSound(const FilePlan& plan) {
  std::set<std::string> names = initialNames(plan);
  for (const PlanStep& step : plan.steps) {
    if (!plainName(step.name)) return false;
    const bool there = names.count(step.name) != 0;
    switch (step.kind) {
      case PlanStep::Kind::Rename:
        if (!there || !plainName(step.newName) || names.count(step.newName) != 0) return false;
        names.erase(step.name);
        names.insert(step.newName);
        break;
      case PlanStep::Kind::Create:
        if (there) return false;
        names.insert(step.name);
        break;
      case PlanStep::Kind::Delete:
        if (!there) return false;
        names.erase(step.name);
        break;
    }
  }
  const std::vector<std::set<std::string>> moments = planMoments(plan);
  // Each pair is compared, not just neighbours: CREATE M.X followed by DELETE M.X ends with the
  // names it began with, and findMoment could not tell the end from the start.
  for (size_t i = 0; i < moments.size(); ++i)
    for (size_t j = i + 1; j < moments.size(); ++j)
      if (moments[i] == moments[j]) return false;
  return true;
}

// The checksum covers all the text before the check line, line breaks included. The purpose has to
// be a single line, since decodeFilePlan reads whatever follows it as steps.
std::string encodeFilePlan(const FilePlan& plan) {
  std::string body = std::string(kFirstLine) + "\nPURPOSE " + plan.purpose + "\n";
  for (const PlanStep& step : plan.steps) {
    switch (step.kind) {
      case PlanStep::Kind::Rename:
        body += "RENAME " + step.name + " " + step.newName + "\n";
        break;
      case PlanStep::Kind::Create:
        body += "CREATE " + step.name + "\n";
        break;
      case PlanStep::Kind::Delete:
        body += "DELETE " + step.name + "\n";
        break;
    }
  }
  return body + "CHECK " + std::to_string(journalChecksum(body)) + "\n";
}

bool isFilePlanText(const std::string& text) {
  // The line break is part of the comparison, so a longer first line that merely begins the same
  // does not match; nor does a text cut short.
  const std::string first = std::string(kFirstLine) + "\n";
  return text.compare(0, first.size(), first) == 0;
}

bool decodeFilePlan(const std::string& text, FilePlan* plan) {
  // The last occurrence is taken, because the purpose may contain the same word.
  const size_t checkAt = text.rfind("CHECK ");
  if (checkAt == std::string::npos || text.back() != '\n' || !isFilePlanText(text)) return false;
  const std::string body = text.substr(0, checkAt);
  // The number is compared as text, so a leading zero or an added blank is refused as well.
  if (text.substr(checkAt + 6, text.size() - checkAt - 7) != std::to_string(journalChecksum(body))) return false;

  std::istringstream lines(body);
  std::string line;
  std::getline(lines, line);  // the first line, checked above
  if (!std::getline(lines, line) || line.compare(0, 8, "PURPOSE ") != 0) return false;
  FilePlan parsed;
  parsed.purpose = line.substr(8);
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string verb, name, newName, extra;
    // Words that are not there leave their strings empty. The tests below use this to require
    // exactly two names for a rename and one for the other kinds.
    words >> verb >> name >> newName >> extra;
    PlanStep step;
    step.name = name;
    if (verb == "RENAME" && !newName.empty() && extra.empty()) {
      step.kind = PlanStep::Kind::Rename;
      step.newName = newName;
    } else if ((verb == "CREATE" || verb == "DELETE") && !name.empty() && newName.empty()) {
      step.kind = verb == "CREATE" ? PlanStep::Kind::Create : PlanStep::Kind::Delete;
    } else {
      return false;
    }
    parsed.steps.push_back(step);
  }
  // *plan is set only after this, so a refused text leaves it as it was. The soundness check also
  // holds each name to plainName before it is ever joined to the directory's path.
  if (parsed.steps.empty() || !planIsSound(parsed)) return false;
  *plan = parsed;
  return true;
}

int writePlanJournal(FileSystem& fs, const std::string& dataPath, const FilePlan& plan) {
  return writeJournalText(fs, dataPath, encodeFilePlan(plan));
}

JournalRead readPlanJournal(FileSystem& fs, const std::string& dataPath, FilePlan* plan) {
  return readDecodedJournal(fs, dataPath, plan, decodeFilePlan);
}

// A plan journal whose checksum fails still counts, as only its first line is looked at; one that
// is too long does not, because readJournalText reports it as Damaged.
bool journalHoldsFilePlan(FileSystem& fs, const std::string& dataPath) {
  std::string text;
  return readJournalText(fs, dataPath, &text) == JournalRead::Read && isFilePlanText(text);
}

int findMoment(FileSystem& fs, const std::string& dataPath, const FilePlan& plan) {
  std::set<std::string> present;
  for (const std::string& name : planNames(plan))
    if (fs.fileExists(dataPath + name)) present.insert(name);
  const std::vector<std::set<std::string>> moments = planMoments(plan);
  // In a sound plan at most one moment can match, so the first match is the answer.
  for (size_t i = 0; i < moments.size(); ++i)
    if (moments[i] == present) return static_cast<int>(i);
  return -1;
}

// Steps back over the deletions at the end and returns the moment before the first of them.
// RENAME, CREATE, DELETE has moments 0 to 4; two steps remain, and the result is moment 3. A plan
// of deletions alone gives 0.
int lastUndoableMoment(const FilePlan& plan) {
  const std::vector<MomentPlace> places = momentPlaces(plan);
  size_t steps = plan.steps.size();
  while (steps > 0 && plan.steps[steps - 1].kind == PlanStep::Kind::Delete) --steps;
  for (size_t i = 0; i < places.size(); ++i)
    if (places[i].nextStep == steps && !places[i].midRename) return static_cast<int>(i);
  return 0;
}

// `from` must be a valid moment, never the -1 of findMoment. From the last moment there is nothing
// to do and the result is 0.
int runPlanFrom(FileSystem& fs, const std::string& dataPath, const FilePlan& plan, int from, int* reached,
                FileError* failure) {
  const std::vector<MomentPlace> places = momentPlaces(plan);
  *reached = from;
  size_t k = places[static_cast<size_t>(from)].nextStep;
  if (places[static_cast<size_t>(from)].midRename) {
    // The rename made its new name and stopped: the old name goes.
    if (fs.deleteFile(dataPath + plan.steps[k].name) != 0) return changeFailed(fs, failure);
    *reached = from + 1;
    // *reached has already moved on: the old name is gone even if forcing the directory fails.
    if (syncAfter(fs, dataPath, failure) != 0) return -1;
    ++k;
  }
  for (; k < plan.steps.size(); ++k) {
    const PlanStep& step = plan.steps[k];
    int made = -1;
    switch (step.kind) {
      case PlanStep::Kind::Rename:
        made = fs.renameFile(dataPath + step.name, dataPath + step.newName);
        break;
      case PlanStep::Kind::Create: {
        std::unique_ptr<FileHandle> marker = fs.open(dataPath + step.name, OpenMode::Truncate);
        // Opening the file makes the empty marker, but the step counts as made only when the close
        // succeeds too.
        made = marker && marker->close() == 0 ? 0 : -1;
        break;
      }
      case PlanStep::Kind::Delete:
        made = fs.deleteFile(dataPath + step.name);
        break;
    }
    if (made != 0) return changeFailed(fs, failure);
    // The moment after step k.
    *reached = static_cast<int>(std::find_if(places.begin(), places.end(),
                                             [&](const MomentPlace& p) { return p.nextStep == k + 1 && !p.midRename; }) -
                                places.begin());
    if (syncAfter(fs, dataPath, failure) != 0) return -1;
  }
  return 0;
}

int undoPlanFrom(FileSystem& fs, const std::string& dataPath, const FilePlan& plan, int at, FileError* failure) {
  const std::vector<MomentPlace> places = momentPlaces(plan);
  // Steps before k are complete. Step k itself has not begun, or is the rename that stopped
  // halfway.
  size_t k = places[static_cast<size_t>(at)].nextStep;
  if (places[static_cast<size_t>(at)].midRename) {
    // The new name of the stopped rename is the second name of the file.
    if (fs.deleteFile(dataPath + plan.steps[k].newName) != 0) return changeFailed(fs, failure);
    if (syncAfter(fs, dataPath, failure) != 0) return -1;
  }
  // Goes from step k - 1 down to step 0, the reverse of the order they were made in. A stopped
  // rename was dealt with above and is not reversed again.
  while (k-- > 0) {
    const PlanStep& step = plan.steps[k];
    int undone = -1;
    switch (step.kind) {
      case PlanStep::Kind::Rename:
        undone = fs.renameFile(dataPath + step.newName, dataPath + step.name);
        break;
      case PlanStep::Kind::Create:
        undone = fs.deleteFile(dataPath + step.name);
        break;
      case PlanStep::Kind::Delete:
        // undone stays -1, and the error is set by hand because no call of the file layer has
        // failed that changeFailed could report.
        fs.setLastError(FileError{"undo", dataPath + step.name, "a deleted file cannot be brought back", 0, ""});
        break;
    }
    if (undone != 0) return changeFailed(fs, failure);
    if (syncAfter(fs, dataPath, failure) != 0) return -1;
  }
  return 0;
}

}  // namespace kinlex
