#!/bin/bash
# kinlex --restore and --restore-original killed (SIGKILL, by strace) at
# each of their renames in turn: kinlex-check tells an interrupted restore;
# the next start of kinlex on the directory finishes it, and the sets are
# where the restore puts them, byte for byte, the .ORG set untouched. Killed at the journal's own rename, before
# any database file moved, the restore leaves nothing to finish.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"
require_strace

# A database with an .OLD set of other bytes: a second generated set.
generate_database "$E2E_TMP/pristine" 40 90 30 9
"$KINLEX_TOOLS_DIR/kinlex-mkdb" "$E2E_TMP/previous" --names 30 --individuals 60 --marriages 20 --seed 10 >/dev/null ||
  fail "kinlex-mkdb could not write the second database"
"$KINLEX_TOOLS_DIR/kinlex-mkdb" "$E2E_TMP/first" --names 50 --individuals 80 --marriages 25 --seed 11 >/dev/null ||
  fail "kinlex-mkdb could not write the third database"
for f in NAME2 INDIV2 MARR2; do
  cp "$E2E_TMP/previous/$f.DAT" "$E2E_TMP/pristine/$f.OLD"
  cp "$E2E_TMP/first/$f.DAT" "$E2E_TMP/pristine/$f.ORG"
done

# Whether the files NAME2.$1, ... of directory $2 are those NAME2.$3, ... of $4.
same_set() {
  local f
  for f in NAME2 INDIV2 MARR2; do cmp -s "$2/$f.$1" "$4/$f.$3" || return 1; done
}

for option in --restore --restore-original; do
  if [ "$option" = --restore ]; then
    purpose="restore of the .OLD set" incoming=OLD
  else
    purpose="restore of the originals (.ORG set)" incoming=ORG
  fi
  # The renames of a whole restore, in order.
  rm -rf "$E2E_TMP/traced" && cp -r "$E2E_TMP/pristine" "$E2E_TMP/traced"
  strace -f -qq -o "$E2E_TMP/renames" -e trace=$RENAMES "$REAL_BIN" "$option" "$E2E_TMP/traced" </dev/null >/dev/null 2>&1
  assert_equal 0 "$?" "status of the traced restore"
  grep -E "^[0-9]+ +(rename|renameat2?|link|linkat)\(" "$E2E_TMP/renames" >"$E2E_TMP/calls"
  COUNT=$(wc -l <"$E2E_TMP/calls")
  [ "$COUNT" -ge 10 ] || fail "the restore made only $COUNT renames: $(cat "$E2E_TMP/renames")"
  e2e_pass
  JOURNAL_AT=$(grep -nE 'KINLEX\.JNT", .*KINLEX\.JNL"' "$E2E_TMP/calls" | head -n 1 | cut -d: -f1)
  [ "$JOURNAL_AT" = 1 ] || fail "the journal is not the first rename of the restore: $(cat "$E2E_TMP/calls")"
  e2e_pass

  for at in $(seq 1 "$COUNT"); do
    DB="$E2E_TMP/killed$option-$at"
    cp -r "$E2E_TMP/pristine" "$DB"
    strace -f -qq -o /dev/null -e trace=$RENAMES -e inject=$RENAMES:signal=SIGKILL:when=$at \
      "$REAL_BIN" "$option" "$DB" </dev/null >/dev/null 2>&1
    assert_equal 137 "$?" "status of the restore killed at rename $at"
    "$KINLEX_TOOLS_DIR/kinlex-check" "$DB" >"$E2E_TMP/check" 2>&1
    if [ -e "$DB/KINLEX.JNL" ]; then
      grep -qF "A $purpose was interrupted (KINLEX.JNL is there); starting KINLEX on this directory finishes it." \
        "$E2E_TMP/check" || fail "kinlex-check after a kill at rename $at: $(cat "$E2E_TMP/check")"
      e2e_pass
      expected=swapped
    else
      same_set DAT "$DB" DAT "$E2E_TMP/pristine" && same_set OLD "$DB" OLD "$E2E_TMP/pristine" ||
        fail "killed at rename $at without a journal, the files were changed: $(ls "$DB")"
      e2e_pass
      expected=as-before
    fi

    start_program --dir "$E2E_TMP" -- "killed$option-$at"
    wait_for "Push the F1 key to continue"
    send_keys F1
    if [ "$expected" = swapped ]; then
      wait_for "An interrupted $purpose was completed."
      send_keys Enter
    fi
    wait_for "$RULES_MENU"
    send_keys 4
    wait_for " Where is NAME2.DAT located? "
    send_keys 0
    wait_for_exit
    assert_status 0
    if [ "$expected" = swapped ]; then
      same_set DAT "$DB" "$incoming" "$E2E_TMP/pristine" && same_set OLD "$DB" DAT "$E2E_TMP/pristine" ||
        fail "after the recovery of a restore killed at rename $at the sets have not changed places"
      grep -qF ": interrupted, completed at the start" "$DB/KINLEX.LOG" ||
        fail "KINLEX.LOG does not tell the completed restore: $(cat "$DB/KINLEX.LOG" 2>&1)"
    else
      same_set DAT "$DB" DAT "$E2E_TMP/pristine" && same_set OLD "$DB" OLD "$E2E_TMP/pristine" ||
        fail "the start after a restore killed at rename $at changed the files"
    fi
    e2e_pass
    leftovers=$(cd "$DB" && ls | grep -vE '^(NAME2|INDIV2|MARR2)\.(DAT|OLD)$|^KINLEX\.(LCK|LOG)$|^(NAME2|INDIV2|MARR2)\.ORG$')
    assert_equal "" "$leftovers" "files left after a restore killed at rename $at and the next start"
    same_set ORG "$DB" ORG "$E2E_TMP/pristine" || fail "the .ORG set changed (killed at rename $at)"
    assert_database_sound
    e2e_pass
  done
done

finish
