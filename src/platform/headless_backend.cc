#include "platform/headless_backend.h"

#include "platform/program_exit.h"

namespace kinlex {

void HeadlessBackend::pushText(const std::string& text) {
  for (unsigned char ch : text) keys_.push_back(ch);
}

void HeadlessBackend::present(const ScreenBuffer& screen) {
  ++presents_;
  lastPresented_ = screen;
}

int HeadlessBackend::pollKey() {
  if (keys_.empty()) return 0;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

int HeadlessBackend::waitKey() {
  if (recording_) recorded_.push_back(lastPresented_);
  if (keys_.empty()) exitProgram(kScriptExhaustedStatus);
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void HeadlessBackend::shutdown(const ScreenBuffer&) { shutDown_ = true; }

}  // namespace kinlex
