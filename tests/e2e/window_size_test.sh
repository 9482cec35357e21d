#!/bin/bash
# A window smaller than 80x25: at the start the program waits in the window
# until it is large enough, or quits on Esc or Q with nothing touched; in the
# middle of a run no key acts until the window is large enough again.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb}"
: "${KINLEX_SOURCE_DIR:?KINLEX_SOURCE_DIR must name the source tree}"

PUSH_F1="Push the F1 key to continue, any other key to abort."
BROWSER_HELP="<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,"

DB="$E2E_TMP/db"
make_database "$DB" 80 300 100 5
# The lock file a run held the directory by is not part of the database.
assert_unchanged() { diff -r -x KINLEX.LCK "$E2E_TMP/original" "$DB" >/dev/null || fail "the database directory changed ($1)"; e2e_pass; }

# The default window of most terminals, 80x24: the notice, centred, with the
# size needed and the size it has; one row more and the warning is there.
start_program --size 80x24 --dir "$E2E_TMP" -- db
wait_for "this one is 80x24."
rows=$(capture_screen | grep -n "KINLEX needs a window of 80x25," | cut -d: -f1)
[ "$rows" -gt 5 ] && [ "$rows" -lt 20 ] || fail "the notice is not centred vertically (row $rows)"
e2e_pass
line=$(capture_screen | grep "KINLEX needs a window of 80x25,")
indent=${line%%K*}
assert_equal 24 "${#indent}" "the notice's left margin (80 - 31) / 2"
assert_screen_contains "Esc or Q quits."
assert_screen_lacks "$PUSH_F1"
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
wait_for "$PUSH_F1"
assert_screen_lacks "KINLEX needs a window"
send_keys F1
wait_for "Rules to follow in capitalizing"
stop_program

# Keys at the notice other than Esc and Q do nothing, not even later: the
# warning that follows still waits for its key.
start_program --size 60x20 --dir "$E2E_TMP" -- db
wait_for "this one is 60x20."
send_keys x Enter F1
wait_for_input_taken
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
wait_for "$PUSH_F1"
assert_screen_lacks "Rules to follow in capitalizing"
send_keys Escape
wait_for_exit
assert_status 0

# Q (either case) and Esc at the notice end the program with status 1, the
# one line on standard error, nothing in the directory touched.
for key in q Q Escape; do
  start_program --size 80x24 --dir "$E2E_TMP" -- db
  wait_for "this one is 80x24."
  send_keys "$key"
  wait_for_exit
  assert_status 1
  wait_for "kinlex needs a terminal of at least 80x25; this one is 80x24."
  assert_screen_lacks "KINLEX needs a window"
  assert_unchanged "$key at the notice"
done

# `make demo` (scripts/demo.sh) in the default 80x24 window: before the
# program starts it prints the size it needs; the program then waits in the
# window, and Q there ends the demo with status 1. The demo database goes
# to a new folder under TMPDIR, here the test's own.
printf '#!/bin/bash\nexec bash %q %q\n' "$KINLEX_SOURCE_DIR/scripts/demo.sh" "$KINLEX_TOOLS_DIR" >"$E2E_TMP/demo"
chmod +x "$E2E_TMP/demo"
program=$KINLEX_BIN
KINLEX_BIN="$E2E_TMP/demo"
start_program --size 80x24 --env "TMPDIR=$E2E_TMP"
KINLEX_BIN=$program
wait_for "this one is 80x24."
send_keys q
wait_for_exit
assert_status 1
wait_for "kinlex needs a terminal of at least 80x25; this one is 80x24."
told=$(capture_all | grep -nF "kinlex needs a window of at least 80 columns and 25 rows (80x25)." | cut -d: -f1)
refused=$(capture_all | grep -nF "kinlex needs a terminal of at least 80x25;" | cut -d: -f1)
[ -n "$told" ] || fail "the demo did not print the window size it needs"
[ "$told" -lt "$refused" ] || fail "the demo printed the size it needs only after the program had started"
e2e_pass
demo_db=$(capture_all | sed -n "s|^Demo database: ||p")
case $demo_db in "$E2E_TMP"/kinlex-demo-*) [ -f "$demo_db/NAME2.DAT" ] && e2e_pass ||
  fail "no demo database in $demo_db" ;; *) fail "the demo database is not under TMPDIR: \"$demo_db\"" ;; esac

# In the name browser: the window made too small shows the notice, and
# Right, Ctrl-F10 and Esc typed then do nothing: when it is large enough
# again the browser is as it was, nothing marked, and Alt-F5 leaves the
# database untouched.
open_name_browser db
before=$(capture_screen)
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 24
wait_for "this one is 80x24."
assert_screen_contains "Keys do nothing until then."
send_keys Right C-F10 Escape
wait_for_input_taken
send_keys Down Down Enter
wait_for_input_taken
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
wait_for "$BROWSER_HELP"
assert_equal "$before" "$(capture_screen)" "the browser after the keys typed while too small"
[ -e "$DB/CHANGES.LST" ] && [ -s "$DB/CHANGES.LST" ] && fail "a change was recorded while the window was too small"
e2e_pass
send_keys M-F5
wait_for_exit
assert_status 0
assert_unchanged "Alt-F5 after the keys typed while too small"

finish
