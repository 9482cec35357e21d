/*
 * Chooses the escape-sequence wait from three environment values, taking the short one only when a
 * multiplexer variable and the terminal type agree.
 */
#include "platform/escape_delay.h"

#include <cstdlib>
#include <string_view>

namespace kinlex {
namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

bool multiplexerTerminalType(const char* term) {
  if (!isSet(term)) return false;
  const std::string_view type(term);
  // The separator after each prefix keeps a type such as "screens" out, while "screen.xterm"
  // matches.
  return type == "tmux" || type.starts_with("tmux-") || type == "screen" || type.starts_with("screen-") ||
         type.starts_with("screen.");
}

}  // namespace

int escapeDelayFor(const char* tmux, const char* screenSession, const char* term) {
  if ((isSet(tmux) || isSet(screenSession)) && multiplexerTerminalType(term)) return kMultiplexerEscapeDelayMs;
  return kEscapeDelayMs;
}

int escapeDelayFromEnvironment() {
  return escapeDelayFor(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
}

}  // namespace kinlex
