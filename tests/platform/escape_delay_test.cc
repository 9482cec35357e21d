#include "platform/escape_delay.h"

#include <gtest/gtest.h>

namespace kinlex {
namespace {

struct DelayCase {
  const char* tmux;
  const char* screenSession;
  const char* term;
  int expected;
};

TEST(EscapeDelayTest, ShortOnlyWhenAMultiplexerIsTheTerminal) {
  const char* const kTmux = "/tmp/tmux-0/default,123,0";
  const DelayCase cases[] = {
      {kTmux, nullptr, "tmux-256color", kMultiplexerEscapeDelayMs},
      {kTmux, nullptr, "tmux", kMultiplexerEscapeDelayMs},
      {kTmux, nullptr, "screen-256color", kMultiplexerEscapeDelayMs},
      {kTmux, nullptr, "screen", kMultiplexerEscapeDelayMs},
      {nullptr, "1234.pts-0.host", "screen.xterm-256color", kMultiplexerEscapeDelayMs},
      {nullptr, "1234.pts-0.host", "screen", kMultiplexerEscapeDelayMs},
      // A terminal emulator started from inside tmux inherits TMUX but is
      // not tmux: its keys may come from anywhere.
      {kTmux, nullptr, "xterm-256color", kEscapeDelayMs},
      {kTmux, nullptr, nullptr, kEscapeDelayMs},
      // The terminal type alone says nothing of where the keys come from
      // (a TERM set by hand, or carried over ssh from inside tmux).
      {nullptr, nullptr, "tmux-256color", kEscapeDelayMs},
      {"", "", "screen-256color", kEscapeDelayMs},
      {nullptr, nullptr, "xterm-256color", kEscapeDelayMs},
      {nullptr, nullptr, nullptr, kEscapeDelayMs},
      // Look-alike names are not the multiplexers'.
      {kTmux, nullptr, "tmuxish", kEscapeDelayMs},
      {kTmux, nullptr, "screenplay", kEscapeDelayMs},
  };
  for (const DelayCase& c : cases) {
    EXPECT_EQ(escapeDelayFor(c.tmux, c.screenSession, c.term), c.expected)
        << "TMUX=" << (c.tmux ? c.tmux : "(unset)") << " STY=" << (c.screenSession ? c.screenSession : "(unset)")
        << " TERM=" << (c.term ? c.term : "(unset)");
  }
}

}  // namespace
}  // namespace kinlex
