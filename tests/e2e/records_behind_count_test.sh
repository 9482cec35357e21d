#!/bin/bash
# A file holding records behind the count its header states: kinlex-check
# calls it damaged, and the run shows a notice before anything is written;
# any key but F1 stops with nothing changed (status 3), F1 goes on and the
# whole file stays in the .OLD copy.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

RULES_MENU="     Rules to follow in capitalizing     "
NOTICE_PROMPT="Push the F1 key to continue, any other key to stop with nothing changed."

DB="$E2E_TMP/db"
generate_database "$DB" 40 120 30 12
# The marriages header loses its number: it counts 0 of the 30 marriages.
printf '%21s' '' | dd of="$DB/MARR2.DAT" bs=1 count=21 conv=notrunc status=none || fail "could not blank the header"
cp -r "$DB" "$E2E_TMP/before"

"$KINLEX_TOOLS_DIR/kinlex-check" "$DB" >"$E2E_TMP/check" 2>&1
assert_equal 1 "$?" "kinlex-check status on a file with records behind its count"
grep -q "^Error: MARR2.DAT holds 30 marriages behind the 0 marriages its header states" "$E2E_TMP/check" ||
  fail "kinlex-check did not report the marriages behind the count: $(cat "$E2E_TMP/check")"
e2e_pass

to_notice() {
  start_program --dir "$E2E_TMP" -- db
  wait_for "Push the F1 key to continue, any other key to abort."
  send_keys F1
  wait_for "$RULES_MENU"
  send_keys 0
  wait_for "$NOTICE_PROMPT"
  assert_screen_contains "MARR2.DAT holds more records than its header states:"
  assert_screen_contains "the header states 0 marriages, the file holds 30."
  assert_screen_contains "MARR2.OLD"
}

# Esc at the notice: nothing changed, status 3.
to_notice
send_keys Escape
wait_for_exit
assert_status 3
assert_output_contains "KINLEX has stopped; nothing has been changed."
diff -r -x KINLEX.LCK "$E2E_TMP/before" "$DB" >/dev/null || fail "the declined notice changed the directory"
e2e_pass

# F1 at the notice: the run goes on to the browser and finishes; the
# marriages behind the count are in MARR2.OLD only.
to_notice
send_keys F1
wait_for "$HELP_ROW_23"
send_keys Escape
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
cmp -s "$E2E_TMP/before/MARR2.DAT" "$DB/MARR2.OLD" || fail "MARR2.OLD is not the file from before the run"
e2e_pass
assert_equal 28 "$(stat -c %s "$DB/MARR2.DAT")" "size of the rebuilt MARR2.DAT (its header only)"
assert_database_sound "after the run"
e2e_pass

finish
