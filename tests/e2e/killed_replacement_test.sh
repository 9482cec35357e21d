#!/bin/bash
# The run killed (SIGKILL, by strace at the rename) between NAME2.DAT ->
# NAME2.OLD and NAME2.NEW -> NAME2.DAT leaves no NAME2.DAT. kinlex-check
# says a replacement was interrupted and that starting KINLEX finishes or
# undoes it; the next start, from the command line and from the menu,
# finishes the replacement before it judges the directory, and the result is
# sound, with the files from before the run as the .OLD set.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"
require_strace

# The renames of a whole run on a copy, in order, to find the one to kill at.
generate_database "$E2E_TMP/traced" 60 150 40 8
cp -r "$E2E_TMP/traced" "$E2E_TMP/pristine"
traced_whole_run traced
# Number of the rename call that puts NAME2.NEW in place of NAME2.DAT.
AT=$(rename_number 'NAME2\.NEW", .*NAME2\.DAT"')
[ -n "$AT" ] || fail "no rename of NAME2.NEW to NAME2.DAT in the trace: $(cat "$E2E_TMP/renames")"
e2e_pass

cat >"$E2E_TMP/killed-kinlex" <<SCRIPT
#!/bin/bash
exec strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2,link,linkat \\
  -e inject=rename,renameat,renameat2,link,linkat:signal=SIGKILL:when=\$KILL_AT $(printf '%q' "$REAL_BIN") "\$@"
SCRIPT
chmod +x "$E2E_TMP/killed-kinlex"

# kill_run DIR N: a run on a fresh copy of the database, killed at rename N.
kill_run() {
  rm -rf "${E2E_TMP:?}/$1"
  cp -r "$E2E_TMP/pristine" "$E2E_TMP/$1"
  KINLEX_BIN="$E2E_TMP/killed-kinlex"
  export KILL_AT=$2
  whole_run "$1"
  wait_for_exit
  assert_status 137
  KINLEX_BIN=$REAL_BIN
}

for way in command-line menu; do
  kill_run "$way" "$AT"
  DB="$E2E_TMP/$way"
  [ ! -e "$DB/NAME2.DAT" ] && [ -e "$DB/NAME2.OLD" ] && [ -e "$DB/NAME2.NEW" ] && [ -e "$DB/KINLEX.JNL" ] ||
    fail "the kill did not stop the run between the renames of NAME2: $(ls "$DB")"
  e2e_pass
  "$KINLEX_TOOLS_DIR/kinlex-check" "$DB" >"$E2E_TMP/check" 2>&1
  grep -qF "A replacement of the database files was interrupted (KINLEX.JNL is there); starting KINLEX on this directory finishes or undoes it." \
    "$E2E_TMP/check" || fail "kinlex-check did not tell the interrupted replacement: $(cat "$E2E_TMP/check")"
  e2e_pass

  if [ "$way" = command-line ]; then
    start_program --dir "$E2E_TMP" -- "$way"
    wait_for "Push the F1 key to continue"
    send_keys F1
  else
    open_directory_from_menu "$DB"
  fi
  wait_for "An interrupted replacement of the database files was completed."
  assert_screen_lacks "does not contain NAME2.DAT"
  send_keys Enter
  wait_for "$RULES_MENU"
  # Back to the directory menu and out: nothing more is done here.
  leave_from_rules_menu
  [ ! -e "$DB/KINLEX.JNL" ] || fail "the journal is still there"
  for f in NAME2 INDIV2 MARR2; do
    cmp -s "$E2E_TMP/pristine/$f.DAT" "$DB/$f.OLD" || fail "$f.OLD is not the file from before the run"
    cmp -s "$E2E_TMP/traced/$f.DAT" "$DB/$f.DAT" || fail "$f.DAT is not the rebuilt file"
  done
  e2e_pass
  assert_database_sound "after the recovery"
  e2e_pass
done

finish
