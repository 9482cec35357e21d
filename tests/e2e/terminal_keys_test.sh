#!/bin/bash
# Keys as a terminal sends them reach the menus as the PC key codes: the
# cursor keys move the bar of the directory menu, Enter picks, Backspace
# takes back a typed character, a digit is a hot key.
source "$(dirname "$0")/lib.sh"

PUSH_F1="Push the F1 key to continue, any other key to abort."
PROMPT="Location of NAME2.DAT:"

start_program
wait_for "$PUSH_F1"
send_keys F1
wait_for "Where is NAME2.DAT located?"

# Down to the last item, Up one: "4.  Other". If either key were lost or
# taken for another, Enter would pick a drive or end the run.
send_keys Down Down Down Down Up Enter
wait_for "$PROMPT"

# Backspace (the terminal's DEL byte) takes back the last character.
send_text "ab"
wait_for "$PROMPT ab"
send_keys BSpace
wait_for_gone "$PROMPT ab"
assert_screen_contains "$PROMPT a"
# Enter on it: the directory does not exist. A lone Esc, with nothing after
# it, is the Esc key: it ends the run from the menu.
end_at_missing_directory

finish
