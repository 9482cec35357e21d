#!/bin/bash
# Identical names and the status line in a real terminal: a small database
# made byte by byte in which BRAUN and Braun load as the same text, and a
# misspelt Edwarrds. Row 25 tells what the rebuild will do with each name
# and what an edit did; deleting a replacement target asks first; the
# change browser lists the merge; the rebuilt name file holds Braun once and
# every reference to either spelling carries its number.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-check}"

# Names in file order, with how many individuals name each.
open_browser_on_names BRAUN:3 Name:0 Braun:2 Edwards:6 Edwarrds:91 Zorn:1

# The page: Braun twice (restyled), Edwards, Edwarrds, Name, Zorn.
wait_for_cell 3 Edwards 6
wait_for_cell 4 Edwarrds 91
first_braun=$(name_cells | awk -F'\t' '$1 == 1 && $2 == "Braun" { print $3 }')
second_braun=$(name_cells | awk -F'\t' '$1 == 2 && $2 == "Braun" { print $3 }')
[ -n "$first_braun" ] && [ -n "$second_braun" ] || fail "cells 1 and 2 do not both show Braun"
plural() { [ "$1" = 1 ] && echo "1 use" || echo "$1 uses"; }
wait_for_row 25 "^Braun, $(plural "$first_braun"): kept; 1 identical name below merges into it *$"
send_keys Down
wait_for_row 25 "^Braun, $(plural "$second_braun"): merges with the Braun above *$"
send_keys Down Down Down
wait_for_row 25 '^Name, 0 uses: the root of the name file *$'

# Edwarrds replaced by typing Edwards: the status line tells what the edit did.
go_to_cell 4
wait_for_row 25 '^Edwarrds, 91 uses: kept *$'
send_keys Enter
wait_for "Old Name: Edwarrds"
send_text "Edwards"
send_keys Enter
wait_for_row 25 '^Edwarrds will be replaced by Edwards: 91 uses move \(not a rename: name exists\) *$'
wait_for_cell 4 Edwarrds -91
# The next key brings back the status of the highlighted name.
send_keys Up
wait_for_row 25 '^Edwards, 6 uses: kept *$'
send_keys Down
wait_for_row 25 '^Edwarrds, 91 uses: to be replaced by Edwards *$'

# Ctrl-F10 on Edwards: a notice first; a key other than F1 keeps it.
send_keys Up C-F10
wait_for "The uses of 1 other name move to this one:"
assert_screen_contains "deleting it clears 2 names and 97 uses."
assert_screen_contains "<F1> deletes, any other key keeps"
send_keys x
wait_for_row 25 '^Edwards kept: not deleted *$'
wait_for_cell 3 Edwards 6
# The notice covered row 25; after it the status line is back.
send_keys Down Up
wait_for_row 25 '^Edwards, 6 uses: kept *$'

# The change browser: the replacement, then the merge.
send_keys Escape
wait_for "<Ctrl-F10> to delete the change, <Alt-F5> to quit the program,"
assert_equal "Edwarrds         replaced by Edwards" "$(screen_row 1 | sed 's/ *$//')" "change line 1"
assert_equal "Braun            merges with the Braun above (cannot be withdrawn)" "$(screen_row 2 | sed 's/ *$//')" \
  "change line 2"
# Ctrl-F10 on the merge line withdraws nothing.
send_keys Down C-F10 Up
wait_for_row 2 '^Braun +merges with the Braun above \(cannot be withdrawn\)'
send_keys Escape
wait_for_exit
assert_status 0

# ---- The rebuilt files, read byte by byte ----
first_refs() { od -An -v -tu1 -w92 "$1" | awk 'NR > 1 { print $1 + 256 * $2 }' | sort -n | uniq -c | awk '{ print $2 "x" $1 }'; }
assert_equal "$(printf '1\tName\n2\tBraun\n3\tEdwards\n4\tZorn')" "$(name_records_in "$DB/NAME2.DAT")" \
  "NAME2.DAT: Braun once, Edwarrds gone"
# BRAUN (3) and Braun (2) name 2; Edwards (6) and Edwarrds (91) name 3; Zorn 4.
assert_equal "2x5 3x97 4x1" "$(first_refs "$DB/INDIV2.DAT" | tr '\n' ' ' | sed 's/ $//')" "references in INDIV2.DAT"
assert_output_contains "Names 6 -> 4: 1 replaced, 0 deleted, 1 identical merged, 0 unused dropped;"
"$KINLEX_TOOLS_DIR/kinlex-check" "$DB" >/dev/null || fail "kinlex-check calls the rebuilt database damaged"
e2e_pass

finish
