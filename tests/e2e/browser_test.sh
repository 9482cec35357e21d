#!/bin/bash
# The name browser and the change browser with real key presses: a name
# restyled, one renamed, one replaced by another name of the table, one
# deleted with Ctrl-F10, the refusals, a change withdrawn in the change
# browser, and Alt-F5 from either browser, which leaves the database as it
# was but keeps the dictionary line; the next run applies that line.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"

NEW_TEXT="Qzxwvyk"   # in no generated database: names are made of other letters

DB="$E2E_TMP/db"
make_database "$DB" 80 300 100 21

# The change list as "oldRef newRef" pairs, one per line.
change_records() { od -An -v -tu1 -w4 "$DB/CHANGES.LST" 2>/dev/null | awk '{ print $1 + 256 * $2, $3 + 256 * $4 }'; }
wait_for_changes() {
  local end
  end=$(e2e_deadline "$E2E_TIMEOUT")
  while e2e_before "$end"; do
    [ "$(change_records)" = "$1" ] && { e2e_pass; return 0; }
    sleep "$E2E_POLL"
  done
  fail "CHANGES.LST holds \"$(change_records)\", expected \"$1\""
}

open_name_browser db

# Names to edit, picked from the page: used names (count above 0) whose
# text is plain ASCII and unique in any letter case, so that a search for
# them finds them and nothing else; and an unused one.
cells=$(name_cells)
candidates=$(printf '%s\n' "$cells" | editable_cells)
used=$(printf '%s\n' "$candidates" | awk -F'\t' '$3 > 0 && $3 < 100')
unused=$(printf '%s\n' "$candidates" | awk -F'\t' '$3 == 0' | head -n 1)
[ "$(printf '%s\n' "$used" | wc -l)" -ge 5 ] || fail "too few names to edit on the page: $cells"
[ -n "$unused" ] || fail "no unused name on the page: $cells"
# Five of them spread over the page, so the highlight travels across it.
used_count=$(printf '%s\n' "$used" | wc -l)
pick() { printf '%s\n' "$used" | sed -n "$((1 + ($1 - 1) * (used_count - 1) / 4))p" | cut -f"$2"; }
restyled_cell=$(pick 1 1) restyled_name=$(pick 1 2) restyled_count=$(pick 1 3)
renamed_cell=$(pick 2 1) renamed_name=$(pick 2 2) renamed_count=$(pick 2 3)
replaced_cell=$(pick 3 1) replaced_name=$(pick 3 2) replaced_count=$(pick 3 3)
target_cell=$(pick 4 1) target_name=$(pick 4 2) target_count=$(pick 4 3)
deleted_cell=$(pick 5 1) deleted_name=$(pick 5 2) deleted_count=$(pick 5 3)
unused_cell=$(printf '%s' "$unused" | cut -f1) unused_name=$(printf '%s' "$unused" | cut -f2)
restyled_text=$(printf '%s' "$restyled_name" | tr 'a-zA-Z' 'A-Za-z')

# Enter opens the edit box on the highlighted name.
go_to_cell "$restyled_cell"
send_keys Enter
wait_for "Old Name: $restyled_name"
assert_screen_contains "New Name:"
assert_screen_contains "$(printf 'Number: %6d' "$restyled_count")"

# The name typed in other letter case: stored as typed, count and place
# kept, no change record.
send_text "$restyled_text"
send_keys Enter
wait_for_cell "$restyled_cell" "$restyled_text" "$restyled_count"
assert_screen_lacks "Old Name:"

# A name not in the table: renamed in place, no change record.
go_to_cell "$renamed_cell"
send_keys Enter
wait_for "Old Name: $renamed_name"
send_text "$NEW_TEXT"
send_keys Enter
wait_for_cell "$renamed_cell" "$NEW_TEXT" "$renamed_count"
wait_for_changes ""

# Another name of the table, typed in small letters: the highlighted name
# is marked (its count negative) and change record 1 names both cells.
go_to_cell "$replaced_cell"
send_keys Enter
wait_for "Old Name: $replaced_name"
send_text "$(printf '%s' "$target_name" | tr 'A-Z' 'a-z')"
send_keys Enter
wait_for_cell "$replaced_cell" "$replaced_name" "-$replaced_count"
wait_for_cell "$target_cell" "$target_name" "$target_count"
wait_for_changes "$replaced_cell $target_cell"

# Ctrl-F10 marks a used name for deletion: record 2 with no replacement.
go_to_cell "$deleted_cell"
send_keys C-F10
wait_for_cell "$deleted_cell" "$deleted_name" "-$deleted_count"
wait_for_changes "$(printf '%s %s\n%s 0' "$replaced_cell" "$target_cell" "$deleted_cell")"

# Refusals, each in a notice that waits for a key and changes nothing:
# a replacement by a marked name, Ctrl-F10 on a marked name, Ctrl-F10 on
# an unused name, and the root name.
go_to_cell "$target_cell"
send_keys Enter
wait_for "Old Name: $target_name"
send_text "$deleted_name"
send_keys Enter
wait_for "The replacement name is marked for"
assert_screen_contains "Sorry"
assert_screen_contains "Hit any key to continue"
send_keys Space
wait_for_gone "The replacement name is marked for"
go_to_cell "$deleted_cell"
send_keys C-F10
wait_for "This name is already slated for"
send_keys Space
wait_for_gone "This name is already slated for"
go_to_cell "$unused_cell"
send_keys C-F10
wait_for "Any name with a zero (0) count"
assert_screen_contains "Reminder"
send_keys Space
wait_for_gone "Any name with a zero (0) count"
root_cell=$(printf '%s\n' "$cells" | awk -F'\t' '$2 == "Name" { print $1 }')
[ -n "$root_cell" ] || fail "the root name is not on the page: $cells"
go_to_cell "$root_cell"
send_keys Enter
wait_for "can not change it in anyway."
assert_screen_lacks "Old Name:"
send_keys Space
wait_for_gone "can not change it in anyway."
wait_for_changes "$(printf '%s %s\n%s 0' "$replaced_cell" "$target_cell" "$deleted_cell")"
wait_for_cell "$target_cell" "$target_name" "$target_count"
wait_for_cell "$unused_cell" "$unused_name" 0

# Esc leads to the change browser: one line per change.
send_keys Escape
wait_for "$CHANGE_HELP_ROW_23"
assert_equal "$(printf '%-16s replaced by %s' "$replaced_name" "$target_name")" "$(screen_row 1)" "change line 1"
assert_equal "$(printf '%-16s to be deleted' "$deleted_name")" "$(screen_row 2)" "change line 2"
# After them come the merges of identical names the database holds, and
# nothing else.
row=3
while screen_row "$row" | grep -qE -- '^.{16} merges with the .+ above \(cannot be withdrawn\)$'; do row=$((row + 1)); done
assert_equal "" "$(screen_row "$row")" "row $row of the change browser, after the changes and the merges"

# Ctrl-F10 on the second line withdraws the deletion: its line reads
# "This change deleted" and its record is zeros; after an arrow move has
# repainted it, it carries a full stop.
send_keys Down C-F10
wait_for "This change deleted"
assert_equal "This change deleted" "$(screen_row 2)" "the withdrawn change"
assert_equal "$(printf '%-16s replaced by %s' "$replaced_name" "$target_name")" "$(screen_row 1)" "change line 1"
wait_for_changes "$(printf '%s %s\n0 0' "$replaced_cell" "$target_cell")"
send_keys Up
wait_for "This change deleted."
assert_equal "This change deleted." "$(screen_row 2)" "the withdrawn change after Up"

# Alt-F5 quits: a cleared screen, the database as it was, no change list;
# the dictionary keeps the restyled spelling.
send_keys M-F5
wait_for_exit
assert_status 0
capture_all | grep -qF -- "$CHANGE_HELP_ROW_23" && fail "the change browser is still on the screen after Alt-F5"
e2e_pass
for file in NAME2.DAT INDIV2.DAT MARR2.DAT; do
  cmp -s "$E2E_TMP/original/$file" "$DB/$file" || fail "$file changed although the run was quit"
  e2e_pass
done
[ ! -e "$DB/CHANGES.LST" ] || fail "CHANGES.LST is left after Alt-F5"
e2e_pass
assert_equal "$({ ls "$E2E_TMP/original"; echo KINLEX.DCT; echo KINLEX.LCK; } | sort)" "$(ls "$DB" | sort)" "files in the database directory"
assert_equal "$(printf '%s\r' "$restyled_text")" "$(cat "$DB/KINLEX.DCT")" "KINLEX.DCT"

# Alt-F5 in the name browser, after a deletion: the same. The second run
# puts the dictionary's spelling back on the restyled name.
open_name_browser db
wait_for_cell "$restyled_cell" "$restyled_text" "$restyled_count"
go_to_cell "$deleted_cell"
send_keys C-F10
wait_for_cell "$deleted_cell" "$deleted_name" "-$deleted_count"
wait_for_changes "$deleted_cell 0"
quit_leaving_database_as_it_was
[ ! -e "$DB/CHANGES.LST" ] || fail "CHANGES.LST is left after Alt-F5 in the name browser"
e2e_pass
assert_equal "$(printf '%s\r' "$restyled_text")" "$(cat "$DB/KINLEX.DCT")" "KINLEX.DCT after the second run"

finish
