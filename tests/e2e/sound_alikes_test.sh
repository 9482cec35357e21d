#!/bin/bash
# Sound-alike names in a real terminal: a small database made byte by byte
# with the misspellings Edwarrds (of Edwards) and Cathryn (of Kathryn). F4
# walks to them in table order and wraps; F2 lists a name's sound-alikes in
# a framed window, Esc closes it, Enter replaces the name by the one
# highlighted as typing it would; the rebuilt files carry the replacement.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-check}"

# Names in file order, with how many individuals name each.
open_browser_on_names Name:0 Edwards:91 Edwarrds:2 Kathryn:40 Cathryn:3 Zorn:1

# The page in table order: Cathryn, Edwards, Edwarrds, Kathryn, Name, Zorn.
wait_for_cell 1 Cathryn 3
wait_for_cell 3 Edwarrds 2
wait_for_cell 6 Zorn 1
wait_for_row 25 '^Cathryn, 3 uses: kept *$'

# F4: the next likely misspelling after the highlight, then round to the first.
send_keys F4
wait_for_row 25 '^Edwarrds, 2 uses: likely a misspelling of Edwards, 91 uses *$'
send_keys F4
wait_for_row 25 '^Cathryn, 3 uses: likely a misspelling of Kathryn, 40 uses *$'
e2e_pass

# F2 on a name without sound-alikes says so.
go_to_cell 6
wait_for_row 25 '^Zorn, 1 use: kept *$'
send_keys F2
wait_for_row 25 '^No other name sounds or looks like Zorn *$'

# F2 on Edwarrds: the list, framed, with Edwards and its count; Esc closes it.
go_to_cell 3
wait_for_row 25 '^Edwarrds, 2 uses: kept *$'
send_keys F2
wait_for "Names that sound or look like Edwarrds"
assert_screen_contains "<Enter> replaces the name by it, <Esc> closes"
capture_screen | grep -qE '║ Edwards +91 +║' || fail "the list does not show Edwards with 91 uses in its frame"
e2e_pass
send_keys Escape
wait_for_gone "Names that sound or look like Edwarrds"
wait_for_row 25 '^Edwarrds, 2 uses: kept *$'
[ -s "$DB/CHANGES.LST" ] && fail "Esc on the list wrote a change"
e2e_pass

# F2 on Cathryn and Enter on Kathryn: a replacement, told as a typed one is.
go_to_cell 1
wait_for_row 25 '^Cathryn, 3 uses: kept *$'
send_keys F2
wait_for "Names that sound or look like Cathryn"
capture_screen | grep -qE '║ Kathryn +40 +║' || fail "the list does not show Kathryn with 40 uses in its frame"
send_keys Enter
wait_for_row 25 '^Cathryn will be replaced by Kathryn: 3 uses move \(not a rename: name exists\) *$'
assert_screen_lacks "Names that sound or look like"
wait_for_cell 1 Cathryn -3

# The change browser lists it; Esc rebuilds.
send_keys Escape
wait_for "<Ctrl-F10> to delete the change, <Alt-F5> to quit the program,"
assert_equal "Cathryn          replaced by Kathryn" "$(screen_row 1 | sed 's/ *$//')" "change line 1"
send_keys Escape
wait_for_exit
assert_status 0

# ---- The rebuilt files: Cathryn gone, its 3 uses on Kathryn ----
names=$(name_records_in "$DB/NAME2.DAT")
assert_equal "Edwards Edwarrds Kathryn Name Zorn" "$(printf '%s\n' "$names" | cut -f2 | sort | tr '\n' ' ' | sed 's/ $//')" \
  "NAME2.DAT: Cathryn gone"
kathryn=$(printf '%s\n' "$names" | awk -F'\t' '$2 == "Kathryn" { print $1 }')
uses_of_kathryn=$(od -An -v -tu1 -w92 "$DB/INDIV2.DAT" | awk -v k="$kathryn" 'NR > 1 && $1 + 256 * $2 == k' | wc -l)
assert_equal 43 "$uses_of_kathryn" "references to Kathryn in INDIV2.DAT"
assert_output_contains "1 replaced, 0 deleted"
"$KINLEX_TOOLS_DIR/kinlex-check" "$DB" >/dev/null || fail "kinlex-check calls the rebuilt database damaged"
e2e_pass

finish
