#!/bin/bash
# The exit status tells how a run ended: 0 for a finished run and for one
# the user ended with nothing changed, 2 for a run that stopped on a
# damaged database.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"

RULES_MENU="     Rules to follow in capitalizing     "

make_db() {
  rm -rf "$E2E_TMP/$1"
  "$KINLEX_TOOLS_DIR/kinlex-mkdb" "$E2E_TMP/$1" --names 40 --individuals 120 --marriages 40 --seed 9 >/dev/null ||
    fail "kinlex-mkdb could not write the database"
}

# Alt-F5 in the name browser: the user's choice, nothing changed.
make_db db
open_name_browser db
send_keys M-F5
wait_for_exit
assert_status 0

# INDIV2.DAT one record shorter than its header states: the run stops
# before anything is written, and says so with status 2.
make_db short
size=$(stat -c %s "$E2E_TMP/short/INDIV2.DAT")
truncate -s $((size - 92)) "$E2E_TMP/short/INDIV2.DAT"
cp -r "$E2E_TMP/short" "$E2E_TMP/short.before"
start_program --dir "$E2E_TMP" -- short
wait_for "Push the F1 key to continue"
send_keys F1
wait_for "$RULES_MENU"
send_keys 0
wait_for "is shorter than its header states"
assert_screen_contains "KINLEX has stopped; nothing has been changed."
send_keys Space
wait_for_exit
assert_status 2
diff -r -x KINLEX.LCK "$E2E_TMP/short.before" "$E2E_TMP/short" >/dev/null || fail "the stopped run changed the directory"
e2e_pass

finish
