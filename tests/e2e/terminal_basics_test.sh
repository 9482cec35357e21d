#!/bin/bash
# The program on a real terminal: the first screen, ending with Esc or a
# signal, the last screen left readable, a terminal too small, resizing,
# the PC glyphs and typed characters.
source "$(dirname "$0")/lib.sh"

WARNING="W A R N I N G ! ! !"
PUSH_F1="Push the F1 key to continue, any other key to abort."
SHADE_ROW=$(printf '▓%.0s' $(seq 80))

# Without a terminal, or with a terminal type that cannot address the
# cursor, the program says so in one line and ends with status 1.
message=$("$KINLEX_BIN" </dev/null 2>&1 >/dev/null)
status=$?
assert_equal 1 "$status" "exit status without a terminal"
assert_equal 1 "$(printf '%s\n' "$message" | wc -l)" "lines of the message without a terminal"
case $message in *"needs a terminal"*) e2e_pass ;; *) fail "no reason given without a terminal: \"$message\"" ;; esac

start_program --env TERM=dumb
wait_for_exit
assert_status 1
wait_for 'kinlex cannot use the terminal type "dumb"'

# Esc at the warning ends the run with status 0, and the warning can still
# be read on the normal screen afterwards.
start_program
wait_for "$PUSH_F1"
assert_screen_contains "$WARNING"
assert_equal "         $WARNING                     $WARNING" "$(screen_row 5 | sed 's/ *$//')" "row 5"
# Yellow (14) on red (4): the bright colour where the terminal has 16.
capture_colours | grep -qF $'\e[93m\e[41m' || fail "no bright yellow on red (SGR 93, 41) on the warning"
e2e_pass
send_keys Escape
wait_for_exit
assert_status 0
assert_output_contains "$WARNING" "the last screen after the end"
assert_output_contains "$PUSH_F1" "the last screen after the end"

# A terminal of 8 colours shows the bright yellow as bold yellow.
start_program --env TERM=screen
wait_for "$PUSH_F1"
capture_colours | grep -qF $'\e[33m\e[41m' || fail "no yellow on red (SGR 33, 41) on an 8-colour terminal"
e2e_pass
assert_equal "" "$(capture_colours | grep -F '[93m')" "bright colours sent to an 8-colour terminal"

# Shift-F1 is not F1: it aborts like any other key.
start_program
wait_for "$PUSH_F1"
send_keys S-F1
wait_for_exit
assert_status 0
assert_output_contains "$PUSH_F1"


# A terminal smaller than 80x25 at the start shows so in the window; Esc
# there ends the program with status 1 and the one line on standard error.
start_program --size 79x24
wait_for "this one is 79x24."
send_keys Escape
wait_for_exit
assert_status 1
wait_for "kinlex needs a terminal of at least 80x25; this one is 79x24."
assert_screen_lacks "$WARNING"

# F1 leads to the backdrop of shade rows and the framed directory menu.
start_program
wait_for "$PUSH_F1"
send_keys F1
wait_for "Where is NAME2.DAT located?"
assert_equal "$SHADE_ROW" "$(screen_row 1)" "backdrop row 1"
assert_equal "$SHADE_ROW" "$(screen_row 20)" "backdrop row 20"
assert_screen_contains "╔═══ Where is NAME2.DAT located? ════╗"
assert_screen_contains "║ 4.  Other"
assert_screen_contains "╚═ <Character> ↑ ↓ ◄─┘ or use mouse ═╝"
for row in 8 11 14; do
  assert_equal 80 "$(screen_row $row | tr -d '\n' | LC_ALL=C.UTF-8 wc -m)" "width of row $row in characters"
done

# Typed text goes in as PC characters: é is taken, a character the PC
# lacks is refused; Enter ends the line, the check fails, a key goes back
# to the menu and Esc ends the run.
send_keys 4
wait_for "Location of NAME2.DAT:"
send_text "é中x"
wait_for "Location of NAME2.DAT: éx"
assert_screen_lacks "中"
end_at_missing_directory

# Resizing: a notice while the terminal is too small, the screen back at
# the top left when it is big enough again.
start_program
wait_for "$PUSH_F1"
e2e_tmux resize-window -t "$E2E_SESSION" -x 70 -y 20
wait_for "this one is 70x20."
assert_screen_contains "KINLEX needs a window of 80x25,"
e2e_tmux resize-window -t "$E2E_SESSION" -x 100 -y 30
wait_for "$PUSH_F1"
assert_equal "         $WARNING" "$(screen_row 5 | cut -c1-28)" "row 5 after growing"
assert_screen_lacks "KINLEX needs a window"

# SIGTERM while waiting for a key: the terminal is given back with the last
# screen readable, status 128 + 15.
signal_program TERM
wait_for_exit
assert_status 143
assert_output_contains "$PUSH_F1"

# SIGHUP, which ncurses leaves alone, ends the program just as cleanly.
start_program
wait_for "$PUSH_F1"
signal_program HUP
wait_for_exit
assert_status 129
assert_output_contains "$PUSH_F1"

finish
