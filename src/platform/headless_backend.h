// A console backend for tests: keys come from a script, the screen buffer is
// read back by the test. When the script runs out, waitKey ends the program
// through exitProgram with kScriptExhaustedStatus, so a test that forgot a
// key fails instead of hanging.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console_backend.h"

namespace kinlex {

constexpr int kScriptExhaustedStatus = 99;

class HeadlessBackend : public ConsoleBackend {
 public:
  HeadlessBackend() = default;
  explicit HeadlessBackend(std::vector<int> keys) { pushKeys(keys); }

  void pushKey(int code) { keys_.push_back(code); }
  void pushKeys(const std::vector<int>& codes) { keys_.insert(keys_.end(), codes.begin(), codes.end()); }
  // Each byte of the text as a key press (for typing names).
  void pushText(const std::string& text);
  size_t pendingKeys() const { return keys_.size(); }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool shutDown() const { return shutDown_; }
  // Screens as they were at each waitKey, oldest first (kept when recording).
  void recordScreens(bool on) { recording_ = on; }
  const std::vector<ScreenBuffer>& screensAtKeyWaits() const { return recorded_; }

  void present(const ScreenBuffer& screen) override;
  int pollKey() override;
  int waitKey() override;
  void bell() override { ++bells_; }
  void shutdown(const ScreenBuffer& screen) override;

 private:
  std::deque<int> keys_;
  int bells_ = 0;
  int presents_ = 0;
  bool shutDown_ = false;
  bool recording_ = false;
  ScreenBuffer lastPresented_{};
  std::vector<ScreenBuffer> recorded_;
};

}  // namespace kinlex
