#!/bin/bash
# The start-up dialogs on a real terminal: the keys that abort at the
# warning, directories that fail their checks, a typed directory, the
# rules menu and its effect on the names, the phase messages and the
# progress display, and the name browser that follows.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"

WARNING="W A R N I N G ! ! !"
PUSH_F1="Push the F1 key to continue, any other key to abort."
DIRECTORY_MENU=" Where is NAME2.DAT located? "
RULES_MENU="     Rules to follow in capitalizing     "
NOT_THERE="The directory you have selected does not exist."
NO_NAME_FILE="The directory you have selected does not contain NAME2.DAT."
TRY_AGAIN="Hit any key to try again."

# A database big enough for the counting of individuals to last a while,
# so that its progress display can be seen on the screen.
WORK="$E2E_TMP/work"
mkdir -p "$WORK/Empty"
generate_database "$WORK/PafData" 80 400000 20000 5

# Any key but the unshifted F1 ends the run at the warning, which stays
# readable with status 0.
for key in S-F1 Enter; do
  start_program --dir "$WORK"
  wait_for "$PUSH_F1"
  send_keys "$key"
  wait_for_exit
  assert_status 0
  assert_output_contains "$WARNING" "after $key"
  assert_output_contains "$PUSH_F1" "after $key"
done

# A directory on the command line that does not exist: the message, then
# after a key the directory menu; "0" returns to the system.
start_program --dir "$WORK" -- nosuchdirectory
wait_for "$PUSH_F1"
send_keys F1
wait_for "$NOT_THERE"
assert_screen_contains "$TRY_AGAIN"
assert_equal "$NOT_THERE" "$(screen_row 1)" "row 1"
# As typed: the spelling the directory is looked for by (the screens above
# show the command line upper-cased).
assert_equal "The directory tried: $WORK/nosuchdirectory" "$(screen_row 2)" "row 2"
assert_equal "" "$(screen_row 3)" "row 3"
assert_equal "$TRY_AGAIN" "$(screen_row 4)" "row 4"
send_keys Space
wait_for "$DIRECTORY_MENU"
assert_screen_lacks "$NOT_THERE"
send_keys 0
wait_for_exit
assert_status 0
assert_output_contains "$DIRECTORY_MENU" "the last screen after the end"

# "Other": a directory without NAME2.DAT is refused; the same database
# directory typed in small letters is accepted and leads to the rules menu.
start_program --dir "$WORK"
wait_for "$PUSH_F1"
send_keys F1
wait_for "$DIRECTORY_MENU"
send_keys 4
wait_for "Location of NAME2.DAT:"
send_text "empty"
wait_for "Location of NAME2.DAT: empty"
send_keys Enter
wait_for "$NO_NAME_FILE"
assert_equal "The directory tried: $WORK/Empty" "$(screen_row 2)" "row 2: the directory as the host spells it"
assert_equal "$TRY_AGAIN" "$(screen_row 4)" "row 4"
send_keys Space
wait_for "$DIRECTORY_MENU"
send_keys 4
wait_for "Location of NAME2.DAT:"
send_text "pafdata"
send_keys Enter
wait_for "$RULES_MENU"
assert_screen_lacks "Location of NAME2.DAT"

# The rules start off; each hot key flips its rule and the states below
# the menu are redrawn.
wait_for "First letter case remains as is"
assert_equal "                 First letter case remains as is" "$(screen_row 21)" "row 21"
assert_equal "                 The letter following Mc is NOT capitalized" "$(screen_row 22)" "row 22"
assert_equal "                 The letter following Mac is NOT capitalized" "$(screen_row 23)" "row 23"
send_keys 1
wait_for "First letter ALWAYS capitialized"
send_keys 1
wait_for "First letter case remains as is"
send_keys 1
wait_for "First letter ALWAYS capitialized"
send_keys 2
wait_for "The letter following Mc is capitalized"
assert_equal "                 First letter ALWAYS capitialized" "$(screen_row 21)" "row 21 after 1, 1, 1, 2"
assert_screen_contains "The letter following Mac is NOT capitalized"
assert_screen_contains "$RULES_MENU"

# Proceeding: the messages of phases 1 to 5 in their order, the progress
# display while the individuals are counted, then the name browser. The
# counting may be over before the pane is looked at (and within one interval
# of the output's throttle, when only its last step is shown), so the progress
# display is found in what the program wrote: the ruler's text (the blanks
# between its numbers may be sent as cursor moves) and the bar's blocks,
# after the counting's message and before the next phase's.
record_output
send_keys 0
wait_for_output "Search each individual and count the names"
wait_for "$HELP_ROW_23"
counted=$(recorded_text | grep -aboF -- "Search each individual and count the names" | head -n 1 | cut -d: -f1)
marriages=$(recorded_text | grep -aboF -- "Search the marriages and count the names" | head -n 1 | cut -d: -f1)
progress=$(recorded_text | tail -c +"$((counted + 1))" | head -c "$((marriages - counted))")
printf '%s' "$progress" | grep -aqE -- '%  1 *50 *100' || fail "no ruler drawn while the individuals were counted"
e2e_pass
printf '%s' "$progress" | grep -aqF -- '▀' || fail "no progress bar drawn while the individuals were counted"
e2e_pass
messages=("Gathering information" "Search each individual and count the names"
  "Search the marriages and count the names" "Alphabetizing the names")
previous=-1
for message in "${messages[@]}"; do
  wait_for_output "$message"
  at=$(recorded_text | grep -aboF -- "$message" | head -n 1 | cut -d: -f1)
  [ "$at" -gt "$previous" ] || fail "\"$message\" was not shown after the message before it"
  e2e_pass
  previous=$at
done

# The browser: the help lines, and names with their use counts in four
# columns of 20 rows.
assert_equal "    Use <PageUp>, <PageDown> to view names, ↑ ↓ → ← to high light names," "$(screen_row 22)" "row 22"
assert_equal "$HELP_ROW_23" "$(screen_row 23)" "row 23"
assert_equal "       and <Home> and <End> to go to the beginning and end of names." "$(screen_row 24)" "row 24"
cells=$(name_cells)
assert_equal 80 "$(printf '%s\n' "$cells" | wc -l)" "cells on the first page"
printf '%s\n' "$cells" | awk -F'\t' '$3 !~ /^([0-9]+|[*][*][*])$/ { exit 1 }' || fail "a cell without a use count: $cells"
e2e_pass
printf '%s\n' "$cells" | awk -F'\t' '$3 > 0 { used++ } END { exit !(used > 0) }' || fail "no name is used"
e2e_pass
# Rules 1 and 2 are on: a name begins with a capital unless it begins with
# a particle, and the letter after a leading Mc is a capital.
names=$(printf '%s\n' "$cells" | cut -f2)
small=$(printf '%s\n' "$names" | grep -E '^[a-z]' | grep -vE '^(de|of|or) ')
assert_equal "" "$small" "names that begin with a small letter under rule 1"
assert_equal "" "$(printf '%s\n' "$names" | grep -E '^Mc[a-z]')" "names with a small letter after Mc under rule 2"
send_keys M-F5
wait_for_exit
assert_status 0

# The same page with the rules off, from the command line (which is taken
# in capitals): the names keep the small letters that the checks above
# would have caught. "Change the directory" shows the directory menu though
# the directory came from the command line; the directory chosen there
# leads back to the rules menu with the rules as they were; Esc proceeds
# like "0".
start_program --dir "$WORK" -- pafdata
wait_for "$PUSH_F1"
send_keys F1
wait_for "$RULES_MENU"
send_keys 2
wait_for "The letter following Mc is capitalized"
send_keys 4
wait_for "$DIRECTORY_MENU"
assert_screen_lacks "$RULES_MENU"
send_keys 4
wait_for "Location of NAME2.DAT:"
send_text "PafData"
send_keys Enter
wait_for "$RULES_MENU"
assert_screen_contains "The letter following Mc is capitalized"
send_keys 2
wait_for "The letter following Mc is NOT capitalized"
assert_screen_contains "$RULES_MENU"
send_keys Escape
wait_for "$HELP_ROW_23"
names=$(name_cells | cut -f2)
printf '%s\n' "$names" | grep -E '^[a-z]' | grep -qvE '^(de|of|or) ' ||
  fail "no name begins with a small letter with the rules off"
e2e_pass
printf '%s\n' "$names" | grep -qE '^Mc[a-z]' || fail "no name has a small letter after Mc with the rules off"
e2e_pass
send_keys M-F5
wait_for_exit
assert_status 0

finish
