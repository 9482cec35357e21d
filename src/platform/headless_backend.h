// A console backend for tests: keys come from a script, the screen buffer is
// read back by the test. When the script runs out, waitKey ends the program
// through exitProgram with kScriptExhaustedStatus, so a test that forgot a
// key fails instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console_backend.h"

namespace kinlex {

constexpr int kScriptExhaustedStatus = 99;

class HeadlessBackend : public ConsoleBackend {
 public:
  HeadlessBackend() = default;
  explicit HeadlessBackend(std::vector<int> keys) { pushKeys(keys); }

  void pushKey(int code) {
    keys_.push_back({code, pauseBeforeNext_});
    pauseBeforeNext_ = 0;
  }
  void pushKeys(const std::vector<int>& codes) {
    for (int code : codes) pushKey(code);
  }
  // Each byte of the text as a key press (for typing names).
  void pushText(const std::string& text);
  // The user pauses before the next key pushed: inputWaiting says no key is
  // waiting `asks` times before it comes (pollKey finds none as often).
  void pushPause(int asks) { pauseBeforeNext_ += asks; }
  size_t pendingKeys() const { return keys_.size(); }
  // How often inputWaiting was asked, and how often it found nothing.
  int inputWaitingAsks() const { return waitingAsks_; }
  int idleAnswers() const { return idleAnswers_; }
  // Called at each inputWaiting, before it answers (tests look at the
  // program's state there).
  void onInputWaiting(std::function<void()> hook) { waitingHook_ = std::move(hook); }
  // The screen as last presented.
  const ScreenBuffer& lastPresented() const { return lastPresented_; }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool shutDown() const { return shutDown_; }
  // Screens as they were at each waitKey, oldest first (kept when recording).
  void recordScreens(bool on) { recording_ = on; }
  const std::vector<ScreenBuffer>& screensAtKeyWaits() const { return recorded_; }

  void present(const ScreenBuffer& screen) override;
  int pollKey() override;
  bool inputWaiting() override;
  int waitKey() override;
  void bell() override { ++bells_; }
  void shutdown(const ScreenBuffer& screen) override;

 private:
  struct ScriptedKey {
    int code = 0;
    int pause = 0;  // inputWaiting answers still to give before it comes
  };
  // True when the first key is there to take; a key taken while the user
  // still pauses comes at once (the program waited for it).
  bool pausing();

  std::deque<ScriptedKey> keys_;
  int pauseBeforeNext_ = 0;
  int waitingAsks_ = 0;
  int idleAnswers_ = 0;
  std::function<void()> waitingHook_;
  int bells_ = 0;
  int presents_ = 0;
  bool shutDown_ = false;
  bool recording_ = false;
  ScreenBuffer lastPresented_{};
  std::vector<ScreenBuffer> recorded_;
};

}  // namespace kinlex
