#!/bin/bash
# Choosing the directory on a real terminal: "Change the directory" after a
# directory from the command line shows the directory menu, and a long
# path typed under "Other" (longer than its field) or one that starts with
# "~" is found.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"

PUSH_F1="Push the F1 key to continue, any other key to abort."
DIRECTORY_MENU=" Where is NAME2.DAT located? "
RULES_MENU="     Rules to follow in capitalizing     "
PROMPT="Location of NAME2.DAT:"
BROWSER_HELP="<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,"

FIRST="$E2E_TMP/first"
"$KINLEX_TOOLS_DIR/kinlex-mkdb" "$FIRST" --names 40 --individuals 100 --marriages 30 --seed 3 >/dev/null ||
  fail "kinlex-mkdb could not write the first database"
# A second database at the end of a path of 60 characters or more.
LONG="$E2E_TMP/family-history/scans-and-records/the-second-database"
"$KINLEX_TOOLS_DIR/kinlex-mkdb" "$LONG" --names 50 --individuals 100 --marriages 30 --seed 4 >/dev/null ||
  fail "kinlex-mkdb could not write the second database"
[ "${#LONG}" -ge 60 ] || fail "the long path has only ${#LONG} characters"
e2e_pass
cp -r "$FIRST" "$E2E_TMP/first-before"

# Started on the first database; "4. Change the directory" shows the menu,
# and the long path typed under "Other" scrolls in its field and is taken.
start_program --dir "$E2E_TMP" -- first
wait_for "$PUSH_F1"
send_keys F1
wait_for "$RULES_MENU"
send_keys 4
wait_for "$DIRECTORY_MENU"
assert_screen_lacks "$RULES_MENU"
send_keys 4
wait_for "$PROMPT"
send_text "$LONG"
# The end of the path is in view, the start scrolled off to the left.
wait_for "◄${LONG: -31}"
send_keys Enter
wait_for "$RULES_MENU"
send_keys 0
wait_for "$BROWSER_HELP"
# Esc without edits rebuilds the database: the one at the long path, as the
# command under the summary says; the first is untouched.
send_keys Escape
wait_for_exit
assert_status 0
capture_all | grep -qF "The directory you have selected" && fail "a check failed on the long path"
e2e_pass
e2e_tmux capture-pane -p -J -S - -t "$E2E_SESSION" | grep -qxF "kinlex-check $LONG" ||
  fail "the summary does not name the long path"
e2e_pass
[ -f "$LONG/NAME2.OLD" ] || fail "the database at the long path was not rebuilt"
e2e_pass
# Only the lock file of the run, which held it until the change of directory, is new.
diff -r -x KINLEX.LCK "$E2E_TMP/first-before" "$FIRST" >/dev/null || fail "the first database changed"
e2e_pass

# The same path given as "~/..." with HOME at its start (the database there
# has been rebuilt once and is found again).
start_program --dir / --env "HOME=$E2E_TMP/family-history"
wait_for "$PUSH_F1"
send_keys F1
wait_for "$DIRECTORY_MENU"
send_keys 4
wait_for "$PROMPT"
send_text "~/scans-and-records/the-second-database"
send_keys Enter
wait_for "$RULES_MENU"
send_keys 0
wait_for "$BROWSER_HELP"
send_keys M-F5
wait_for_exit
assert_status 0

finish
