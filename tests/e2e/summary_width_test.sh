#!/bin/bash
# The summary under the closing screen at the largest name file, 65,535
# names: its counts break between pieces into lines that fit the 80
# columns of the window (none wraps), and the last line is the command
# that checks the database in its real directory.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

DB="$E2E_TMP/a-family-database"
"$KINLEX_TOOLS_DIR/kinlex-mkdb" "$DB" --names 65535 --individuals 90000 --marriages 20000 --seed 21 >/dev/null || fail "kinlex-mkdb could not write the database"

open_name_browser a-family-database
send_keys Escape
wait_for "KINLEX has finished." 60
wait_for_exit 60
assert_status 0
# -J joins a line that the window wrapped, so a summary line wider than
# the window shows as one line over 80 columns.
joined=$(e2e_tmux capture-pane -p -J -S - -t "$E2E_SESSION")
summary=$(printf '%s\n' "$joined" | sed -n '/^Names 65535 -> /,$p' | sed '/^$/,$d')
[ -n "$summary" ] || fail "no summary line for 65535 names"
e2e_pass
wide=$(printf '%s\n' "$summary" | LC_ALL=C.UTF-8 awk 'length($0) > 80')
assert_equal "" "$wide" "summary lines wider than 80 columns"
counts=$(printf '%s\n' "$summary" | grep -c -e '^Names ' -e '^  ')
[ "$counts" -eq 2 ] || fail "the counts take $counts lines, not two"
e2e_pass
for piece in "0 replaced," "0 deleted," "identical merged," "unused dropped;" "originals in .OLD"; do
  printf '%s\n' "$summary" | grep -qF -- "$piece" || fail "the summary lacks \"$piece\""
  e2e_pass
done
# After the counts, the command with its lead: on one line, or on two when
# they do not fit one (the test's directory may be long).
check=$(printf '%s\n' "$summary" | grep -v -e '^Names ' -e '^  ' | tr '\n' ' ' | sed 's/ $//')
assert_equal "Check the rebuilt database with: kinlex-check $DB" "$check" "the summary lines after the counts"
assert_database_sound
e2e_pass

finish
