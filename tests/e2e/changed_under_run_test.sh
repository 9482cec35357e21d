#!/bin/bash
# Another program adds individuals while the run sits in the name browser
# (ten records appended to INDIV2.DAT and its header's count raised): on
# Esc the run finds INDIV2.DAT no longer the file it loaded and stops as
# refused, naming it, with nothing written; the next run takes the grown
# file and rebuilds a sound database holding all of it.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

DB="$E2E_TMP/db"
generate_database "$DB" 50 200 60 31

# The pane's text without line ends and blanks, so a message wrapped at any
# column (a long directory breaks where it must) is found whole.
assert_flow_contains() {
  capture_all | tr -d ' \n' | grep -qF -- "$(printf '%s' "$1" | tr -d ' ')" || fail "expected in the pane: \"$1\""
  e2e_pass
}

open_name_browser db
# The other program: ten more individuals (copies of the last one), then
# the header's count of 200 raised to 210.
for i in 1 2 3 4 5 6 7 8 9 10; do tail -c 92 "$DB/INDIV2.DAT" >>"$E2E_TMP/ten"; done
cat "$E2E_TMP/ten" >>"$DB/INDIV2.DAT" || fail "could not append the records"
printf ' %-9s' 210 | dd of="$DB/INDIV2.DAT" bs=1 count=10 conv=notrunc status=none || fail "could not raise the count"
assert_equal $((211 * 92)) "$(stat -c %s "$DB/INDIV2.DAT")" "size of the grown INDIV2.DAT"
cp -r "$DB" "$E2E_TMP/grown"

send_keys Escape
wait_for "Hit any key to continue."
send_keys Enter
wait_for_exit
assert_status 3
assert_flow_contains "INDIV2.DAT has been changed since KINLEX read it: its size is now 19412 bytes instead of 18492."
assert_flow_contains "Nothing has been written; start KINLEX again once the database is no longer in use."
assert_output_contains "KINLEX has stopped."
# The run's own files of the moment (the lock, the change list, the copies
# for the .ORG set its idle time may have made) are not the user's.
diff -r -x KINLEX.LCK -x CHANGES.LST -x '*.ORT' "$E2E_TMP/grown" "$DB" >/dev/null ||
  fail "the refused run changed the directory"
for f in NAME2.NEW INDIV2.NEW MARR2.NEW NAME2.OLD INDIV2.OLD MARR2.OLD KINLEX.JNL NAME2.ORT INDIV2.ORT MARR2.ORT; do
  [ ! -e "$DB/$f" ] || fail "the refused run left $f"
done
e2e_pass

# The next run loads the grown file and keeps all 210 individuals.
open_name_browser db
send_keys Escape
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
assert_equal $((211 * 92)) "$(stat -c %s "$DB/INDIV2.DAT")" "size of the rebuilt INDIV2.DAT"
cmp -s "$E2E_TMP/grown/INDIV2.DAT" "$DB/INDIV2.OLD" || fail "INDIV2.OLD is not the grown file"
assert_database_sound "after the run"
e2e_pass

finish
