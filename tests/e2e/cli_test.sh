#!/bin/bash
# The command line: --help and --version, in a terminal and without one; a
# run without a terminal; and two full runs in one directory, which keep
# one generation of .OLD files and, from the first run on, the files from
# before it as the .ORG set, with the permissions of the files they copy.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"
: "${KINLEX_SOURCE_DIR:?KINLEX_SOURCE_DIR must name the source tree}"

WARNING="W A R N I N G ! ! !"
USAGE="Usage: kinlex [DIRECTORY]"
VERSION=$(sed -n 's/^project(kinlex VERSION \([0-9.]*\).*/\1/p' "$KINLEX_SOURCE_DIR/CMakeLists.txt")
[ -n "$VERSION" ] || fail "no version in $KINLEX_SOURCE_DIR/CMakeLists.txt"

DB="$E2E_TMP/db"
generate_database "$DB" 60 200 70 44
chmod 600 "$DB"/*.DAT
cp -rp "$DB" "$E2E_TMP/original"

# -h, --help and --version print their text and end with status 0, in a
# pane without starting the screen, and with no terminal at all.
for option in -h --help; do
  start_program -- "$option"
  wait_for_exit
  assert_status 0
  assert_output_contains "$USAGE"
  assert_output_contains "Needs a terminal window of at least 80 columns and 25 rows."
  assert_screen_lacks "$WARNING"
done
start_program -- --version
wait_for_exit
assert_status 0
wait_for "kinlex $VERSION"
assert_screen_lacks "$WARNING"

for option in -h --help --version; do
  "$KINLEX_BIN" "$option" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  assert_equal 0 "$?" "status of $option without a terminal"
  assert_equal "" "$(cat "$E2E_TMP/err")" "error output of $option"
done
"$KINLEX_BIN" --help </dev/null >"$E2E_TMP/out" 2>&1
assert_equal "$USAGE" "$(head -n 1 "$E2E_TMP/out")" "first line of --help"
"$KINLEX_BIN" -h </dev/null >"$E2E_TMP/out-h" 2>&1
cmp -s "$E2E_TMP/out" "$E2E_TMP/out-h" || fail "-h and --help print different texts"
e2e_pass
# The help names the other programs, the files and the exit statuses.
for text in kinlex-check kinlex-mkdb NAME2.OLD KINLEX.DCT KINLEX.LOG KINLEX.JNL KINLEX.LCK CHANGES.LST NAME2.ORG --restore --restore-original "Exit status:" \
  "128+n" "Ctrl-F10" "Alt-F5"; do
  grep -qF -- "$text" "$E2E_TMP/out" || fail "the help does not name $text"
  e2e_pass
done
# A help that does not fit 80 columns would wrap in the smallest window used.
long=$(awk 'length($0) > 80' "$E2E_TMP/out")
assert_equal "" "$long" "help lines wider than 80 columns"
"$KINLEX_BIN" --version </dev/null >"$E2E_TMP/out" 2>&1
assert_equal "kinlex $VERSION" "$(cat "$E2E_TMP/out")" "--version"

# Without a terminal: one line on the error output, nothing on the
# standard output, status 1, and the database directory as it was.
(cd "$E2E_TMP" && "$KINLEX_BIN" db </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err")
assert_equal 1 "$?" "status without a terminal"
assert_equal "" "$(cat "$E2E_TMP/out")" "standard output without a terminal"
assert_equal 1 "$(wc -l <"$E2E_TMP/err")" "lines on the error output without a terminal"
assert_equal "INDIV2.DAT MARR2.DAT NAME2.DAT" "$(ls "$DB" | sort | tr '\n' ' ' | sed 's/ $//')" \
  "files after a refused start"

# A full run: F1, the rules as they are, Esc in the name browser (no
# change, so no change browser), and the closing screen.
full_run() {
  open_name_browser db
  record_output
  send_keys Escape
  wait_for "KINLEX has finished."
  wait_for_exit
  assert_status 0
  wait_for_output "Re-ordering the names"
  ! recorded_text | grep -qaF "to delete the change" || fail "the change browser was shown without a change"
  e2e_pass
  assert_database_sound
  e2e_pass
}

full_run
for file in NAME2 INDIV2 MARR2; do
  cmp -s "$E2E_TMP/original/$file.DAT" "$DB/$file.OLD" || fail "after the first run $file.OLD is not the original"
  e2e_pass
done
# The first run dropped the unused names, so its name file differs from
# the original and the comparison below tells the generations apart.
! cmp -s "$E2E_TMP/original/NAME2.DAT" "$DB/NAME2.DAT" || fail "the first run left NAME2.DAT as it was"
e2e_pass
mkdir "$E2E_TMP/first"
cp "$DB"/*.DAT "$E2E_TMP/first/"

# The second run replaces the .OLD files of the first by the files that
# the first run wrote; besides them only the lock file of the runs is there.
full_run
for file in NAME2 INDIV2 MARR2; do
  cmp -s "$E2E_TMP/first/$file.DAT" "$DB/$file.OLD" || fail "after the second run $file.OLD is not the first run's $file.DAT"
  e2e_pass
done
# The files from before the first run survive the second one as .ORG, as
# private as the files were.
for file in NAME2 INDIV2 MARR2; do
  cmp -s "$E2E_TMP/original/$file.DAT" "$DB/$file.ORG" || fail "after the second run $file.ORG is not the original"
  for kept in DAT OLD ORG; do
    assert_equal 600 "$(stat -c %a "$DB/$file.$kept")" "mode of $file.$kept"
  done
done
assert_equal "INDIV2.DAT INDIV2.OLD INDIV2.ORG KINLEX.LCK KINLEX.LOG MARR2.DAT MARR2.OLD MARR2.ORG NAME2.DAT NAME2.OLD NAME2.ORG" \
  "$(ls "$DB" | sort | tr '\n' ' ' | sed 's/ $//')" "files after the second run"

finish
