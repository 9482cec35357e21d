#!/bin/bash
# The copies for the .ORG set are made ahead of the replacement: beside the
# run from the loading on (or, with no thread to be had, while the name
# browser waits for a key). Once NAME2.ORT, INDIV2.ORT and MARR2.ORT have
# the sizes of the database files: Alt-F5 removes them and leaves the
# database as it was; a run killed there leaves them, and the next start
# removes them without a word; a run that waits there and goes on keeps the
# loaded files, byte for byte, as the .ORG set.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

DB="$E2E_TMP/db"
make_database "$DB" 300 600 200 5

copies_made() {
  local f
  for f in NAME2 INDIV2 MARR2; do
    [ -f "$DB/$f.ORT" ] && [ "$(stat -c %s "$DB/$f.ORT")" = "$(stat -c %s "$DB/$f.DAT")" ] || return 1
  done
}
wait_for_copies() {
  e2e_until "$E2E_TIMEOUT" copies_made && return 0
  fail "the copies were not made ahead within $E2E_TIMEOUT s"
}
no_copies_left() {
  local f
  for f in NAME2 INDIV2 MARR2; do [ ! -e "$DB/$f.ORT" ] || fail "$1 left $f.ORT"; done
  e2e_pass
}

open_name_browser db
wait_for_copies
send_keys M-F5
wait_for_exit
assert_status 0
no_copies_left "Alt-F5"
diff -r -x KINLEX.LCK "$E2E_TMP/original" "$DB" >/dev/null || fail "Alt-F5 changed the database directory"
e2e_pass

open_name_browser db
wait_for_copies
signal_program KILL
wait_for_exit
[ -e "$DB/INDIV2.ORT" ] || fail "the killed run left no copy"
e2e_pass

# The next start: the copies left go, the browser opens as always, waits
# until they are made again, and the run goes on.
open_name_browser db
wait_for_copies
send_keys Escape
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
no_copies_left "the finished run"
for f in NAME2 INDIV2 MARR2; do
  cmp -s "$E2E_TMP/original/$f.DAT" "$DB/$f.ORG" || fail "$f.ORG is not the loaded $f.DAT"
  cmp -s "$E2E_TMP/original/$f.DAT" "$DB/$f.OLD" || fail "$f.OLD is not the loaded $f.DAT"
done
e2e_pass
assert_database_sound "after the run"
e2e_pass

finish
