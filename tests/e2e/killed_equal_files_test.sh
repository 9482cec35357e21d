#!/bin/bash
# A second run that changes nothing writes INDIV2.NEW and MARR2.NEW byte for
# byte equal to the .DAT files, beside the first run's .OLD set. Killed
# (SIGKILL, by strace) at its first rename of a database file, NAME2.DAT ->
# NAME2.OLD, it leaves every set with .DAT, .NEW and .OLD of equal bytes
# but NAME2: the next start must not take equal bytes for a rename done
# (it undoes the replacement: no set had been moved). The .OLD files are
# never a mix of the two runs' generations.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"
require_strace

# The first run, then a copy of the directory as the second run finds it.
generate_database "$E2E_TMP/db" 60 150 40 21
whole_run db
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
mkdir "$E2E_TMP/first" && cp "$E2E_TMP"/db/*.DAT "$E2E_TMP"/db/*.OLD "$E2E_TMP/first/" || fail "copy"
mkdir "$E2E_TMP/before-second" && cp "$E2E_TMP"/db/*.DAT "$E2E_TMP/before-second/" || fail "copy"
cp -r "$E2E_TMP/db" "$E2E_TMP/traced"

# The second run's renames on the copy, to find the one to kill at.
traced_whole_run traced
for f in INDIV2 MARR2; do
  cmp -s "$E2E_TMP/before-second/$f.DAT" "$E2E_TMP/traced/$f.DAT" ||
    fail "the second run changed $f.DAT: the case this test is about does not arise"
done
e2e_pass
AT=$(rename_number 'NAME2\.DAT", .*NAME2\.OLD"')
[ -n "$AT" ] || fail "no rename of NAME2.DAT to NAME2.OLD in the trace: $(cat "$E2E_TMP/renames")"
e2e_pass

# The second run on the real directory, killed at that rename.
cat >"$E2E_TMP/killed-kinlex" <<SCRIPT
#!/bin/bash
exec strace -f -qq -o /dev/null -e trace=$RENAMES -e inject=$RENAMES:signal=SIGKILL:when=$AT $(printf '%q' "$REAL_BIN") "\$@"
SCRIPT
chmod +x "$E2E_TMP/killed-kinlex"
KINLEX_BIN="$E2E_TMP/killed-kinlex"
whole_run db
wait_for_exit
assert_status 137
KINLEX_BIN=$REAL_BIN
DB="$E2E_TMP/db"
[ -e "$DB/KINLEX.JNL" ] && [ -e "$DB/NAME2.DAT" ] && [ -e "$DB/INDIV2.NEW" ] && [ -e "$DB/INDIV2.OLD" ] ||
  fail "the kill did not stop the run at its first rename: $(ls "$DB")"
cmp -s "$DB/INDIV2.DAT" "$DB/INDIV2.NEW" || fail "INDIV2.NEW differs from INDIV2.DAT"
e2e_pass

# The next start repairs the directory; then out through the directory menu.
start_program --dir "$E2E_TMP" -- db
wait_for "Push the F1 key to continue"
send_keys F1
wait_for "An interrupted replacement of the database files was"
assert_screen_contains "An interrupted replacement of the database files was undone;"
if capture_screen | grep -qF "was completed."; then completed=1; else completed=0; fi
send_keys Enter
wait_for "$RULES_MENU"
leave_from_rules_menu
[ ! -e "$DB/KINLEX.JNL" ] || fail "the journal is still there"
# Completed: the .OLD set is the files from before the second run, and put
# back in place of the .DAT files it is a sound database. Undone: the .DAT
# files are those from before the second run, and an .OLD file still there
# is the first run's (the second had already deleted NAME2.OLD, its
# replacement's first step, which an undo cannot bring back).
for f in NAME2 INDIV2 MARR2; do
  if [ "$completed" = 1 ]; then
    cmp -s "$E2E_TMP/before-second/$f.DAT" "$DB/$f.OLD" || fail "$f.OLD is not the file from before the second run"
  else
    cmp -s "$E2E_TMP/before-second/$f.DAT" "$DB/$f.DAT" || fail "$f.DAT is not the file from before the second run"
    [ ! -e "$DB/$f.OLD" ] || cmp -s "$E2E_TMP/first/$f.OLD" "$DB/$f.OLD" || fail "$f.OLD is neither run's"
  fi
done
e2e_pass
assert_database_sound
e2e_pass
if [ "$completed" = 1 ]; then
  mkdir "$E2E_TMP/from-old"
  for f in NAME2 INDIV2 MARR2; do cp "$DB/$f.OLD" "$E2E_TMP/from-old/$f.DAT" || fail "no $f.OLD"; done
  "$KINLEX_TOOLS_DIR/kinlex-check" "$E2E_TMP/from-old" >"$E2E_TMP/check" 2>&1 ||
    fail "the .OLD set is not one database: $(cat "$E2E_TMP/check")"
  e2e_pass
fi

finish
