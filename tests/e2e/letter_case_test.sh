#!/bin/bash
# A folder and a backup copy of it that differ only in letter case: the
# directory on the command line is found by its spelling as typed, so the one
# named is rebuilt and the other is left as it was; the closing screen shows
# it upper-cased, and kinlex-check takes that upper-cased path. Typed in a
# third spelling, neither is taken: the message names both, and nothing in
# either is touched.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

generate_database "$E2E_TMP/case/fam" 60 200 70 47
cp -r "$E2E_TMP/case/fam" "$E2E_TMP/case/Fam"
listing() { (cd "$1" && for f in *; do printf '%s %s\n' "$f" "$(cksum <"$f")"; done); }
backup=$(listing "$E2E_TMP/case/Fam")

# Named in its own spelling: case/fam is rebuilt, case/Fam not touched.
open_name_browser case/fam
send_keys Escape
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
assert_output_contains "KINLEX has finished.  Check the results with RECSCAN CASE/FAM."
[ -f "$E2E_TMP/case/fam/NAME2.OLD" ] || fail "case/fam was not rebuilt"
e2e_pass
assert_equal "$backup" "$(listing "$E2E_TMP/case/Fam")" "the copy that differs in letter case"
# The path as the closing screen shows it names the rebuilt directory.
(cd "$E2E_TMP" && "$KINLEX_TOOLS_DIR/kinlex-check" CASE/fam >"$E2E_TMP/check" 2>&1)
assert_equal 0 "$?" "kinlex-check on CASE/fam"
(cd "$E2E_TMP" && "$KINLEX_TOOLS_DIR/kinlex-check" "$(echo "$E2E_TMP" | tr a-z A-Z)/CASE/Fam" >"$E2E_TMP/check" 2>&1)
assert_equal 0 "$?" "kinlex-check on the upper-cased path to case/Fam"

# In a third spelling: refused, the menu follows, nothing touched.
rebuilt=$(listing "$E2E_TMP/case/fam")
start_program --dir "$E2E_TMP" -- case/FAM
wait_for "Push the F1 key to continue"
send_keys F1
wait_for "cannot be told apart from another one."
assert_screen_contains "Fam, fam."
send_keys Space
wait_for "Where is NAME2.DAT located?"
send_keys 0
wait_for_exit
assert_status 0
assert_equal "$backup" "$(listing "$E2E_TMP/case/Fam")" "case/Fam after the refusal"
assert_equal "$rebuilt" "$(listing "$E2E_TMP/case/fam")" "case/fam after the refusal"
(cd "$E2E_TMP" && "$KINLEX_TOOLS_DIR/kinlex-check" CASE/FAM >"$E2E_TMP/check" 2>&1)
assert_equal 2 "$?" "kinlex-check on CASE/FAM"
grep -qF "Fam, fam." "$E2E_TMP/check" || fail "kinlex-check said: $(cat "$E2E_TMP/check")"
e2e_pass

finish
