/*
 * Stands in for keyboard and display: keys come from a scripted queue, and the last screen
 * presented is kept in memory.
 */
#include "platform/headless_backend.h"

#include "platform/program_exit.h"

namespace kinlex {

void HeadlessBackend::pushText(const std::string& text) {
  // Unsigned, so bytes from 128 up do not turn into negative key codes.
  for (unsigned char ch : text) pushKey(ch);
}

void HeadlessBackend::present(const ScreenBuffer& screen) {
  ++presents_;
  lastPresented_ = screen;
}

// Each true answer uses up one pause of the front key, whether pollKey or inputWaiting asks: with
// pause 2, the third ask finds the key.
bool HeadlessBackend::pausing() {
  if (keys_.empty() || keys_.front().pause == 0) return false;
  --keys_.front().pause;
  return true;
}

int HeadlessBackend::pollKey() {
  if (keys_.empty() || pausing()) return 0;
  const int key = keys_.front().code;
  keys_.pop_front();
  return key;
}

bool HeadlessBackend::inputWaiting() {
  ++waitingAsks_;
  if (waitingHook_) waitingHook_();
  const bool waiting = !keys_.empty() && !pausing();
  if (!waiting) ++idleAnswers_;
  return waiting;
}

int HeadlessBackend::waitKey() {
  if (recording_) recorded_.push_back(lastPresented_);
  if (keys_.empty()) exitProgram(kScriptExhaustedStatus);
  // Any pause left on the key is skipped, as this call must deliver one.
  const int key = keys_.front().code;
  keys_.pop_front();
  return key;
}

void HeadlessBackend::shutdown(const ScreenBuffer&) { shutDown_ = true; }

}  // namespace kinlex
