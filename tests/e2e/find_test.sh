#!/bin/bash
# Finding a name by its first letters in the name browser of the largest
# generated database: "m" goes to the first name that starts with M, more
# letters narrow, F3 goes on, Esc ends the find; keys of the browser that
# edit or quit do nothing while the find is on.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"

DB="$E2E_TMP/db"
generate_database "$DB" 65535 65535 32767 3

# The highlighted name, read off the status line once no find owns it.
status_name() { screen_row 25 | sed -n 's/^\(.*\), [0-9]* uses*: .*$/\1/p'; }
wait_for_status() { wait_for_row 25 ', [0-9]+ uses?: ' "$@"; }
starts_with_m() { case $1 in [Mm]*) return 0 ;; *) return 1 ;; esac; }

open_name_browser db
wait_for_status 30
first_page_top=$(name_cells | awk -F'\t' '$1 == 1 { print $2 }')
starts_with_m "$first_page_top" && fail "the first page already starts with M: $first_page_top"

send_text "m"
wait_for_row 25 '^Find: m *$'
send_keys Escape
wait_for_status
found=$(status_name)
starts_with_m "$found" || fail "the find for \"m\" highlighted \"$found\""
page_top=$(name_cells | awk -F'\t' '$1 == 1 { print $2 }')
[ "$page_top" != "$first_page_top" ] || fail "the find did not leave the first page"

# The first M name of the table: the first one on its page, and no M name
# on the page before it when the page starts with it.
first_m_on_page=$(name_cells | awk -F'\t' '$2 ~ /^[Mm]/ { print $2; exit }')
assert_equal "$first_m_on_page" "$found" "the first name with M on the page"
if starts_with_m "$page_top"; then
  send_keys PageUp
  wait_for_gone "$page_top"
  before=$(name_cells | tail -n 1 | cut -f2)
  starts_with_m "$before" && fail "\"$before\" starts with M before the name found"
  send_keys PageDown
  wait_for_row 1 "^$page_top"
fi

# Narrowing: "ma", then F3 to the next name with "ma".
send_text "ma"
wait_for_row 25 '^Find: ma *$'
send_keys Escape
wait_for_status
first_ma=$(status_name)
case $first_ma in [Mm][Aa]*) ;; *) fail "the find for \"ma\" highlighted \"$first_ma\"" ;; esac
send_keys F3
wait_for_row 25 '^Find: ma *$'
send_keys Escape
wait_for_status
next_ma=$(status_name)
case $next_ma in [Mm][Aa]*) ;; *) fail "F3 highlighted \"$next_ma\"" ;; esac
[ "$next_ma" != "$first_ma" ] || fail "F3 stayed on \"$first_ma\""

# During a find, Ctrl-F10, Enter's edit box and Alt-F5 are not there: the
# browser stays, nothing is marked.
send_text "mar"
wait_for_row 25 '^Find: mar *$'
send_keys C-F10 M-F5
wait_for_input_taken
assert_screen_contains "<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,"
assert_screen_lacks "Old Name:"
[ -s "$DB/CHANGES.LST" ] && fail "a change was written during the find"
send_text "zzzz"
wait_for_row 25 '^Find: marzzzz +- no name starts with these letters'
send_keys BSpace BSpace BSpace BSpace
wait_for_row 25 '^Find: mar *$'
send_keys Enter
wait_for_status
assert_screen_lacks "Old Name:"
case $(status_name) in [Mm][Aa][Rr]*) e2e_pass ;; *) fail "the find for \"mar\" highlighted \"$(status_name)\"" ;; esac

# F2 on the name found, in the largest table: its sound-alikes in a framed
# list with their counts; Esc closes it and changes nothing.
found_name=$(status_name)
send_keys F2
wait_for "Names that sound or look like $found_name"
assert_screen_contains "<Enter> replaces the name by it, <Esc> closes"
capture_screen | grep -qE '║ [^ ].* [0-9]+ .*║' || fail "the list shows no name with its count"
e2e_pass
send_keys Escape
wait_for_gone "Names that sound or look like"
wait_for_status
assert_equal "$found_name" "$(status_name)" "the highlight after the list"
[ -s "$DB/CHANGES.LST" ] && fail "Esc on the list wrote a change"
e2e_pass

stop_program
finish
