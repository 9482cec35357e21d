#!/bin/bash
# Two runs on one directory: while one run holds it (here in the name
# browser), a second run started on it is told which process holds it and
# stops as refused, with nothing in the directory touched; one that chose
# the directory from the menu is told the same and chooses again; the first run
# then ends normally and leaves a sound database. kinlex-check says that a
# run holds the directory.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

DB="$E2E_TMP/db"
generate_database "$DB" 60 200 70 45

listing() { (cd "$DB" && for f in *; do printf '%s %s\n' "$f" "$(cksum <"$f")"; done); }

# The first run, in the name browser.
open_name_browser db
FIRST_SOCKET=$E2E_SOCKET
FIRST_PID=$(program_pid)
[ -n "$FIRST_PID" ] || fail "no process id for the first run"
"$KINLEX_TOOLS_DIR/kinlex-check" "$DB" >"$E2E_TMP/check" 2>&1
grep -qF "A run of KINLEX (process $FIRST_PID) holds this directory" "$E2E_TMP/check" ||
  fail "kinlex-check did not tell the run: $(cat "$E2E_TMP/check")"
e2e_pass
before=$(listing)

# The second run, on its own server; the first one stays as it is.
E2E_STARTED=0
start_program --dir "$E2E_TMP" -- db
wait_for "Push the F1 key to continue"
send_keys F1
wait_for "(process $FIRST_PID)."
assert_screen_contains "The directory $DB is in use by another run of"
assert_screen_contains "Nothing in it has been touched."
assert_screen_contains "Start KINLEX again once that run has ended."
assert_screen_contains "KINLEX has stopped."
send_keys Enter
wait_for_exit
assert_status 3
assert_equal "$before" "$(listing)" "the directory after the refused run"

# A third run, on its own server, chooses the directory from the menu
# ("Other"): it is told the same, goes back to the menu and ends from there.
# (Starting it ends the second run's server, not the first's.)
open_directory_from_menu "$DB"
wait_for "(process $FIRST_PID)."
assert_screen_contains "The directory $DB is in use by another run of"
assert_screen_contains "Nothing in it has been touched."
assert_screen_contains "Choose another directory, or try again once that run has ended."
assert_screen_contains "Hit any key to try again."
send_keys Enter
wait_for " Where is NAME2.DAT located? "
send_keys 0
wait_for_exit
assert_status 0
assert_equal "$before" "$(listing)" "the directory after the run that chose again"

# Back to the first run: it goes on to the end.
E2E_SOCKET=$FIRST_SOCKET
E2E_STARTED=1
rm -f "$E2E_STATUS_FILE"
send_keys Escape
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
assert_database_sound
! grep -qF "holds this directory" "$E2E_TMP/check" || fail "kinlex-check still sees a run: $(cat "$E2E_TMP/check")"
e2e_pass

finish
