#!/bin/bash
# The name browser of the largest generated database opens before its
# sound-alike index is built (it is built while the browser waits for keys):
# F2 and F4 pressed at once still answer, F2 with the list or the notice
# that there is none, F4 with the next likely misspelling; the browser's
# keys answer meanwhile.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"

DB="$E2E_TMP/db"
generate_database "$DB" 65535 65535 32767 3

# wait_for_either A B: until the screen shows A or B; prints which.
wait_for_either() {
  local end
  end=$(e2e_deadline "$E2E_TIMEOUT")
  while e2e_before "$end"; do
    local screen
    screen=$(capture_screen)
    if grep -qF -- "$1" <<<"$screen"; then echo "$1"; return 0; fi
    if grep -qF -- "$2" <<<"$screen"; then echo "$2"; return 0; fi
    sleep "$E2E_POLL"
  done
  fail "the screen showed neither \"$1\" nor \"$2\" within $E2E_TIMEOUT s"
}

open_name_browser db
wait_for_row 25 ', [0-9]+ uses?: ' 30
# F2 at once, on the first name and on the third.
send_keys Down Down F2
seen=$(wait_for_either "Names that sound or look like" "No other name sounds or looks like")
e2e_pass
if [ "$seen" = "Names that sound or look like" ]; then
  send_keys Escape
  wait_for_gone "Names that sound or look like"
fi
# F4 at once: the next likely misspelling, told on row 25.
send_keys F4
wait_for_row 25 'likely a misspelling of|No name has a sound-alike used 5 times' 30
e2e_pass
# Paging answers as always.
send_keys Home
wait_for_row 1 "^Aadms"
send_keys PageDown
wait_for_gone "Aadms "
e2e_pass

stop_program
finish
