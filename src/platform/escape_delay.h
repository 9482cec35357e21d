// How long the terminal backend waits for the rest of an escape sequence
// before the bytes so far count on their own (a lone Esc is then the Esc key).
#pragma once

namespace kinlex {

// The wait over a terminal that may be at the far end of a network, where a
// key's sequence can arrive split across reads.
constexpr int kEscapeDelayMs = 25;
// The wait inside tmux or GNU screen: the multiplexer decodes the keys of the
// real terminal itself (holding a lone Esc for its own escape time) and
// writes each key's sequence to the program in one write, so no sequence
// arrives split and a lone Esc need not be held long.
constexpr int kMultiplexerEscapeDelayMs = 3;

// The wait for a program whose environment has these values (null: unset).
// Only a multiplexer's own variable together with a terminal type it sets
// counts: a TMUX variable inherited by a terminal started from inside tmux
// keeps the ordinary wait unless TERM says the multiplexer is the terminal.
int escapeDelayFor(const char* tmux, const char* screenSession, const char* term);

// The same for this process's environment.
int escapeDelayFromEnvironment();

}  // namespace kinlex
