#!/bin/bash
# Going back from the command line: kinlex --restore swaps the database
# files with the .OLD set and, run again, swaps them back, byte for byte;
# kinlex --restore-original puts copies of the originals' set in place and
# keeps it. Refusals (a set incomplete or damaged, a directory another run
# holds) change nothing; a wrong command line ends with status 1. Each
# restore is a line in KINLEX.LOG.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

DB="$E2E_TMP/db"
generate_database "$DB" 60 200 70 46
mkdir "$E2E_TMP/before"
cp "$DB"/*.DAT "$E2E_TMP/before/"

# Every file and its checksum but the log, which each restore adds to, and
# the lock file, which names the process that last held the directory.
listing() {
  local f
  for f in "$DB"/*; do
    case ${f##*/} in
      KINLEX.LOG | KINLEX.LCK) ;;
      *) printf '%s %s\n' "${f##*/}" "$(cksum <"$f")" ;;
    esac
  done
}
# Whether the files of DB named NAME2.$1, INDIV2.$1, MARR2.$1 are those of
# directory $2 named NAME2.$3, ...
same_set() {
  local file
  for file in NAME2 INDIV2 MARR2; do cmp -s "$DB/$file.$1" "$2/$file.$3" || return 1; done
}
restore() { "$KINLEX_BIN" "$@" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"; }
check_database() {
  assert_database_sound
}
log_lines() { grep -c "$1" "$DB/KINLEX.LOG"; }

# A run that rebuilds the files (the unused names are dropped).
open_name_browser db
send_keys Escape
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
mkdir "$E2E_TMP/rebuilt"
cp "$DB"/*.DAT "$E2E_TMP/rebuilt/"
! same_set DAT "$E2E_TMP/before" DAT || fail "the run left the database as it was"
e2e_pass

# --restore: the files from before the run are back, those of the run are
# the .OLD set; the same command again swaps them back.
restore --restore "$DB"
assert_equal 0 "$?" "status of --restore"
grep -qF "The .OLD set is back in place" "$E2E_TMP/out" || fail "--restore printed: $(cat "$E2E_TMP/out")"
assert_equal "" "$(cat "$E2E_TMP/err")" "error output of --restore"
same_set DAT "$E2E_TMP/before" DAT || fail "after --restore the .DAT files are not those from before the run"
same_set OLD "$E2E_TMP/rebuilt" DAT || fail "after --restore the .OLD files are not those the run wrote"
check_database
restore --restore "$DB"
assert_equal 0 "$?" "status of the second --restore"
same_set DAT "$E2E_TMP/rebuilt" DAT || fail "after two restores the .DAT files are not those the run wrote"
same_set OLD "$E2E_TMP/before" DAT || fail "after two restores the .OLD files are not those from before the run"
assert_equal "INDIV2.DAT INDIV2.OLD INDIV2.ORG KINLEX.LCK KINLEX.LOG MARR2.DAT MARR2.OLD MARR2.ORG NAME2.DAT NAME2.OLD NAME2.ORG" \
  "$(ls "$DB" | sort | tr '\n' ' ' | sed 's/ $//')" "files after two restores"
# The run, the first in the directory, made the originals' set; the
# restores left it as it was.
same_set ORG "$E2E_TMP/before" DAT || fail "the .ORG set is not the files from before the first run"
e2e_pass
assert_equal 2 "$(log_lines "KINLEX restore of the .OLD set in $DB: done")" "restores logged"

# No originals' set (moved away for the while): --restore-original is
# refused with nothing changed.
mkdir "$E2E_TMP/org"
mv "$DB"/*.ORG "$E2E_TMP/org/"
before=$(listing)
restore --restore-original "$DB"
assert_equal 3 "$?" "status of --restore-original without the .ORG set"
assert_equal "" "$(cat "$E2E_TMP/out")" "standard output of a refusal"
grep -qF "NAME2.ORG, INDIV2.ORG, MARR2.ORG missing." "$E2E_TMP/err" || fail "the refusal said: $(cat "$E2E_TMP/err")"
grep -qF "Nothing has been changed." "$E2E_TMP/err" || fail "the refusal said: $(cat "$E2E_TMP/err")"
assert_equal "$before" "$(listing)" "the directory after a refusal"
assert_equal 1 "$(log_lines ": refused: The originals' set is not whole")" "refusals logged"

# A damaged .OLD set (a file shorter than its count): refused, nothing changed.
cp "$DB/INDIV2.OLD" "$E2E_TMP/INDIV2.OLD"
truncate -s -30 "$DB/INDIV2.OLD"
before=$(listing)
restore --restore "$DB"
assert_equal 3 "$?" "status of --restore with a damaged .OLD set"
grep -qF "NAME2.OLD, INDIV2.OLD and MARR2.OLD are damaged" "$E2E_TMP/err" ||
  fail "the refusal said: $(cat "$E2E_TMP/err")"
assert_equal "$before" "$(listing)" "the directory after refusing a damaged set"
cp "$E2E_TMP/INDIV2.OLD" "$DB/INDIV2.OLD"

# The originals' set: copies go into place, the set stays, the files they
# replace become the .OLD set.
mv "$E2E_TMP/org"/*.ORG "$DB/"
restore --restore-original "$DB"
assert_equal 0 "$?" "status of --restore-original"
grep -qF "The originals are back in place" "$E2E_TMP/out" || fail "--restore-original printed: $(cat "$E2E_TMP/out")"
same_set DAT "$E2E_TMP/before" DAT || fail "after --restore-original the .DAT files are not the originals"
same_set ORG "$E2E_TMP/before" DAT || fail "--restore-original changed the .ORG set"
same_set OLD "$E2E_TMP/rebuilt" DAT || fail "after --restore-original the .OLD files are not those it replaced"
check_database
assert_equal 1 "$(log_lines "KINLEX restore of the originals (.ORG set) in $DB: done")" "--restore-original logged"

# A directory that a run holds (here in the name browser) is refused, and
# nothing in it is written, KINLEX.LOG included.
open_name_browser db
held=$(cd "$DB" && cksum ./*)
restore --restore "$DB"
assert_equal 3 "$?" "status of --restore while a run holds the directory"
grep -qF "is in use by another run of KINLEX (process $(program_pid))." "$E2E_TMP/err" ||
  fail "the refusal said: $(cat "$E2E_TMP/err")"
assert_equal "$held" "$(cd "$DB" && cksum ./*)" "the directory a run holds after --restore"
send_keys M-F5
wait_for_exit
assert_status 0

# Wrong command lines: status 1, the directory untouched.
before=$(listing)
for args in "--restore" "--restore $DB $DB" "--restore-original $E2E_TMP/absent"; do
  # shellcheck disable=SC2086
  restore $args
  assert_equal 1 "$?" "status of kinlex $args"
  [ -s "$E2E_TMP/err" ] || fail "kinlex $args said nothing on the error output"
  assert_equal "" "$(cat "$E2E_TMP/out")" "standard output of kinlex $args"
done
assert_equal "$before" "$(listing)" "the directory after wrong command lines"

finish
