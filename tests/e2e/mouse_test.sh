#!/bin/bash
# The mouse in a real terminal. The program asks tmux for mouse reports;
# a detached pane has no pointer, so the test writes the reports tmux
# would send for a click (press and release), a double click (two presses
# at once) and a turn of the wheel, in the form the program asked for.
# A click chooses in the rules menu; in the name browser a click
# highlights, the wheel pages, a double click opens the edit dialog; a
# click in the sound-alike list chooses the replacement; in the change
# browser a click highlights the line that Ctrl-F10 withdraws.
# Alt-F5 leaves the database as it was, and the terminal leaves mouse mode.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"


DB="$E2E_TMP/db"
make_database "$DB" 200 400 100 21

mouse_flag() { e2e_tmux display-message -p -t "$E2E_SESSION" '#{mouse_standard_flag}'; }
# The report of the normal tracking mode: ESC [ M, then the button, the
# column and the row, each plus 32 (button 0 the left press, 3 a release,
# 64 and 65 the wheel up and down).
report() { printf '1b 5b 4d %x %x %x ' $((32 + $1)) $((32 + $3)) $((32 + $2)); }  # BUTTON ROW COLUMN
click() { send_keys -H $(report 0 "$1" "$2") $(report 3 "$1" "$2"); }
double_click() { send_keys -H $(report 0 "$1" "$2") $(report 3 "$1" "$2") $(report 0 "$1" "$2") $(report 3 "$1" "$2"); }
wheel_down() { send_keys -H $(report 65 10 40); }
wheel_up() { send_keys -H $(report 64 10 40); }
# Cell N (1..80) of the name browser's page: its row and its first column.
cell_row() { echo $((($1 - 1) % 20 + 1)); }
cell_column() { echo $((($1 - 1) / 20 * 20 + 1)); }
name_of_cell() { name_cells | awk -F'\t' -v c="$1" '$1 == c { print $2 }'; }
wait_for_row_change() {  # ROW OLD-TEXT
  local end
  end=$(e2e_deadline "$E2E_TIMEOUT")
  while e2e_before "$end"; do
    [ "$(screen_row "$1")" != "$2" ] && { e2e_pass; return 0; }
    sleep "$E2E_POLL"
  done
  fail "row $1 still shows \"$2\""
}
quoted() { printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g'; }

start_program --dir "$E2E_TMP" -- db
wait_for "Push the F1 key to continue"
assert_equal 1 "$(mouse_flag)" "mouse reporting asked of the terminal"
send_keys F1
wait_for "Rules to follow in capitalizing"

# ---- The rules menu: a click on "0.  Proceed" chooses it ----
proceed=$(capture_screen | awk '{ i = index($0, "0.  Proceed"); if (i) { print NR, i; exit } }')
[ -n "$proceed" ] || fail "the rules menu shows no item 0.  Proceed"
read -r proceed_row proceed_column <<<"$proceed"
# A click on the row's frame does nothing; one on the item's text chooses it.
click "$((proceed_row + 1))" "$((proceed_column + 4))"
click "$proceed_row" "$((proceed_column + 4))"
wait_for "$HELP_ROW_23"

# ---- The name browser ----
# Two used names of columns 2-4, safe to look for, and one of column 1.
candidates=$(name_cells | editable_cells | awk -F'\t' '$3 > 0 && $3 < 100')
first=$(printf '%s\n' "$candidates" | awk -F'\t' '$1 > 20' | sed -n 1p | cut -f1)
second=$(printf '%s\n' "$candidates" | awk -F'\t' '$1 > 20' | sed -n 2p | cut -f1)
third=$(printf '%s\n' "$candidates" | awk -F'\t' '$1 > 1 && $1 <= 20' | sed -n 1p | cut -f1)
[ -n "$first" ] && [ -n "$second" ] && [ -n "$third" ] || fail "too few names to click on the page"
first_name=$(name_of_cell "$first")
second_name=$(name_of_cell "$second")
third_name=$(name_of_cell "$third")

# A click on the count of a cell highlights its name.
click "$(cell_row "$first")" "$(($(cell_column "$first") + 18))"
wait_for_row 25 "^$(quoted "$first_name"), [0-9]+ uses?: kept"

# The wheel pages down and back up; the highlight goes to the page's first name.
page_one=$(screen_row 1)
wheel_down
wait_for_row_change 1 "$page_one"
wait_for_row 25 "^$(quoted "$(name_of_cell 1)"), "
wheel_up
wait_for_row 1 "^$(quoted "$page_one")\$"

# A double click opens the edit dialog; Enter on an empty text changes nothing.
double_click "$(cell_row "$third")" "$(($(cell_column "$third") + 2))"
wait_for "Old Name: $third_name"
send_keys Enter
wait_for_gone "Old Name: $third_name"
wait_for_row 25 "^$(quoted "$third_name"), [0-9]+ uses?: kept"

# The sound-alike list: F4 goes to a likely misspelling, F2 lists its
# sound-alikes, a click on the one it is likely a misspelling of replaces it.
# One that differs from it in more than letter case (that would be a restyle).
typo= intended= status=
for ((walk = 0; walk < 20; walk++)); do
  send_keys F4
  [ -n "$status" ] && wait_for_row_change 25 "$status"
  wait_for_row 25 ', [0-9]+ uses?: likely a misspelling of .*, [0-9]+ uses'
  status=$(screen_row 25)
  typo=${status%%, *}
  intended=$(printf '%s\n' "$status" | sed -E 's/.*: likely a misspelling of (.*), [0-9]+ uses? *$/\1/')
  [ "${typo,,}" != "${intended,,}" ] && break
done
[ -n "$typo" ] && [ "${typo,,}" != "${intended,,}" ] || fail "F4 found no misspelling to replace: $status"
send_keys F2
wait_for "Names that sound or look like $typo"
# The window is centred: column 40 lies on each of its lines.
list_row=$(capture_screen | grep -nE "║ $(quoted "$intended") +[0-9]+ +║" | head -n 1 | cut -d: -f1)
[ -n "$list_row" ] || fail "the list does not show $intended in its frame"
click "$list_row" 40
wait_for_row 25 "^$(quoted "$typo") will be replaced by $(quoted "$intended"): "
assert_screen_lacks "Names that sound or look like"
send_keys Home
wait_for_row 1 "^$(quoted "$page_one")\$"

# Two names deleted: each highlighted by a click, then Ctrl-F10. Neither is
# one of the replacement's two names.
others=$(printf '%s\n' "$candidates" | awk -F'\t' -v a="${typo^^}" -v b="${intended^^}" \
  '$1 > 20 && toupper($2) != a && toupper($2) != b { print $1 }')
first=$(printf '%s\n' "$others" | sed -n 1p)
second=$(printf '%s\n' "$others" | sed -n 2p)
[ -n "$first" ] && [ -n "$second" ] || fail "too few names to delete on the page"
first_name=$(name_of_cell "$first")
second_name=$(name_of_cell "$second")
click "$(cell_row "$first")" "$(($(cell_column "$first") + 1))"
wait_for_row 25 "^$(quoted "$first_name"), "
send_keys C-F10
wait_for_row 25 "^$(quoted "$first_name") will be deleted: "
click "$(cell_row "$second")" "$(cell_column "$second")"
wait_for_row 25 "^$(quoted "$second_name"), "
send_keys C-F10
wait_for_row 25 "^$(quoted "$second_name") will be deleted: "

# ---- The change browser: a click on line 3, then Ctrl-F10 withdraws it ----
send_keys Escape
wait_for "$CHANGE_HELP_ROW_23"
wait_for_row 1 "^$(quoted "$typo") +replaced by $(quoted "$intended")"
wait_for_row 2 "^$(quoted "$first_name") +to be deleted"
wait_for_row 3 "^$(quoted "$second_name") +to be deleted"
click 3 50
send_keys C-F10
wait_for_row 3 "^This change deleted"
wait_for_row 2 "^$(quoted "$first_name") +to be deleted"

quit_leaving_database_as_it_was
assert_equal 0 "$(mouse_flag)" "mouse reporting after the program ended"

finish
