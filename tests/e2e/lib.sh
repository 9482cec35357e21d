# Terminal test library: runs the real program in a detached tmux pane on a
# private tmux server and looks at the pane as a user would see it.
#
#   source "$(dirname "$0")/lib.sh"
#   start_program [--size COLSxROWS] [--dir DIR] [--env NAME=VALUE] [--] [ARG...]
#                                    (again for the next run: the last one is killed)
#   wait_for "text" [TIMEOUT]        wait until the screen shows the text
#   send_keys F1 Escape C-F10 M-F5   tmux key names
#   send_text "literal text"
#   wait_for_input_taken             wait until the program has read the keys sent
#   wait_for_exit [TIMEOUT]          sets EXIT_STATUS
#   assert_screen_contains "text", assert_screen_lacks "text",
#   assert_status N, assert_equal EXPECTED ACTUAL WHAT
#   finish                           prints the result (call at the end)
#
# The program is $KINLEX_BIN. Waits poll the pane; nothing sleeps for a
# fixed time. Any failed check prints the screen and ends the test with
# status 1; the tmux server and temporary files are removed on exit.

set -u

: "${KINLEX_BIN:?KINLEX_BIN must name the kinlex program}"
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }

E2E_TIMEOUT=${E2E_TIMEOUT:-15}      # seconds a wait may take
E2E_POLL=0.05                       # seconds between two looks at the pane
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kinlex-e2e.XXXXXX")
E2E_SOCKET_BASE="kinlex-e2e-$$-$RANDOM"
E2E_RUNS=0                          # programs started; each on its own tmux server
E2E_SOCKET=
E2E_SESSION=kinlex
E2E_STATUS_FILE="$E2E_TMP/status"
E2E_STARTED=0
E2E_CHECKS=0
EXIT_STATUS=

# The test server: no user configuration, a fast lone Esc, the terminal
# type the program is written for, and the pane kept after the program ends.
cat >"$E2E_TMP/tmux.conf" <<'CONF'
set -s escape-time 10
set -g default-terminal tmux-256color
set -g remain-on-exit on
set -g history-limit 1000
set -g status off
CONF

e2e_tmux() { tmux -L "$E2E_SOCKET" -f "$E2E_TMP/tmux.conf" "$@"; }

e2e_cleanup() {
  local run
  for run in $(seq 1 "$E2E_RUNS"); do
    tmux -L "$E2E_SOCKET_BASE-$run" kill-server >/dev/null 2>&1
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Seconds since the epoch with fractions, for deadlines.
e2e_now() { date +%s.%N; }
e2e_before() { awk -v now="$(e2e_now)" -v end="$1" 'BEGIN { exit !(now < end) }'; }
e2e_deadline() { awk -v now="$(e2e_now)" -v s="$1" 'BEGIN { printf "%.3f", now + s }'; }
# e2e_until SECONDS COMMAND [ARG...]: runs COMMAND every $E2E_POLL seconds
# until it succeeds (status 0) or SECONDS have passed (status 1).
e2e_until() {
  local end
  end=$(e2e_deadline "$1")
  shift
  while e2e_before "$end"; do
    "$@" && return 0
    sleep "$E2E_POLL"
  done
  return 1
}

# The visible screen, as plain UTF-8 text.
capture_screen() { e2e_tmux capture-pane -p -t "$E2E_SESSION" 2>/dev/null; }
# The screen with the lines that scrolled off it above (after the program
# ended, its last screen printed on the normal screen may have scrolled).
capture_all() { e2e_tmux capture-pane -p -S - -t "$E2E_SESSION" 2>/dev/null; }
# The screen with colour escapes.
capture_colours() { e2e_tmux capture-pane -p -e -t "$E2E_SESSION" 2>/dev/null; }
# Row N (1-based) of the visible screen.
screen_row() { capture_screen | sed -n "${1}p"; }

fail() {
  echo "FAIL: $*" >&2
  if [ "$E2E_STARTED" = 1 ]; then
    echo "---- screen (with scrolled-off lines) ----" >&2
    capture_all | sed 's/[[:space:]]*$//' >&2
    echo "------------------------------------------" >&2
    [ -s "$E2E_STATUS_FILE" ] && echo "program exit status: $(cat "$E2E_STATUS_FILE")" >&2
  fi
  exit 1
}

# start_program [--size COLSxROWS] [--dir DIR] [--env NAME=VALUE] [--] [ARG...]
start_program() {
  local size=80x25 dir=$PWD
  local -a environment=()
  while [ $# -gt 0 ]; do
    case $1 in
      --size) size=$2; shift 2 ;;
      --dir) dir=$2; shift 2 ;;
      --env) environment+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  stop_program
  [ -x "$KINLEX_BIN" ] || fail "KINLEX_BIN=$KINLEX_BIN is not an executable program"
  # The program runs from a script; the pane then stays open (tail) so tmux
  # reads all of the program's last output before the test looks at it.
  # Each start has a script of its own: a shell still running an earlier
  # one (a test may keep two runs going) reads its script as it goes.
  E2E_RUNS=$((E2E_RUNS + 1))
  local script="$E2E_TMP/run-$E2E_RUNS.sh"
  {
    echo 'cd' "$(printf '%q' "$dir")" '|| exit 1'
    local setting
    for setting in ${environment[@]+"${environment[@]}"}; do echo "export $(printf '%q' "$setting")"; done
    printf '%q ' "$KINLEX_BIN" "$@"
    echo
    echo "echo \$? > $(printf '%q' "$E2E_STATUS_FILE.tmp") && mv $(printf '%q' "$E2E_STATUS_FILE.tmp") $(printf '%q' "$E2E_STATUS_FILE")"
    echo 'exec tail -f /dev/null'
  } >"$script"
  rm -f "$E2E_STATUS_FILE"
  EXIT_STATUS=
  E2E_SOCKET="$E2E_SOCKET_BASE-$E2E_RUNS"
  e2e_tmux new-session -d -s "$E2E_SESSION" -x "${size%x*}" -y "${size#*x}" "bash $(printf '%q' "$script")" ||
    fail "tmux could not start the session"
  E2E_STARTED=1
}

# Kills the program of the last start_program, if any.
stop_program() {
  if [ "$E2E_STARTED" = 1 ]; then e2e_tmux kill-server >/dev/null 2>&1; fi
  E2E_STARTED=0
}

# wait_for TEXT [TIMEOUT]: until the visible screen contains TEXT.
e2e_screen_shows() { capture_screen | grep -qF -- "$1"; }
wait_for() {
  local text=$1
  e2e_until "${2:-$E2E_TIMEOUT}" e2e_screen_shows "$text" && return 0
  fail "the screen did not show \"$text\" within ${2:-$E2E_TIMEOUT} s"
}

# wait_for_gone TEXT [TIMEOUT]: until the visible screen no longer contains TEXT.
e2e_screen_lacks() { ! e2e_screen_shows "$1"; }
wait_for_gone() {
  local text=$1
  e2e_until "${2:-$E2E_TIMEOUT}" e2e_screen_lacks "$text" && return 0
  fail "the screen still showed \"$text\" after ${2:-$E2E_TIMEOUT} s"
}

send_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@" || fail "send-keys $*"; }
send_text() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1" || fail "send-keys -l $1"; }

# wait_for_input_taken [TIMEOUT]: until the program has read every byte sent
# to its terminal (the terminal's input queue is empty), for keys that are
# meant to do nothing visible.
wait_for_input_taken() {
  local tty end waiting
  tty=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_tty}') || fail "no pane terminal"
  end=$(e2e_deadline "${1:-$E2E_TIMEOUT}")
  while e2e_before "$end"; do
    waiting=$(perl -e 'use Fcntl; sysopen(my $t, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or die "$!\n";
      my $n = pack("i", 0); ioctl($t, 0x541B, $n) or die "$!\n"; print unpack("i", $n)' "$tty") ||
      fail "cannot ask $tty how many bytes wait"
    [ "$waiting" = 0 ] && return 0
    sleep "$E2E_POLL"
  done
  fail "the program did not read the keys sent within ${1:-$E2E_TIMEOUT} s"
}

# wait_for_exit [TIMEOUT]: until the program has ended; sets EXIT_STATUS.
wait_for_exit() {
  local end
  end=$(e2e_deadline "${1:-$E2E_TIMEOUT}")
  while e2e_before "$end"; do
    if [ -s "$E2E_STATUS_FILE" ]; then
      EXIT_STATUS=$(cat "$E2E_STATUS_FILE")
      return 0
    fi
    sleep "$E2E_POLL"
  done
  fail "the program did not end within ${1:-$E2E_TIMEOUT} s"
}

# The process id of the running program (for signal tests).
program_pid() {
  local shell_pid
  shell_pid=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}

# signal_program SIGNAL: sends SIGNAL (TERM, HUP, ...) to the running program.
signal_program() {
  local pid
  pid=$(program_pid)
  [ -n "$pid" ] || fail "no program process found"
  kill "-$1" "$pid" || fail "kill -$1 $pid"
}

e2e_pass() { E2E_CHECKS=$((E2E_CHECKS + 1)); }

assert_screen_contains() {
  capture_screen | grep -qF -- "$1" || fail "expected on the screen: \"$1\"${2:+ ($2)}"
  e2e_pass
}
assert_screen_lacks() {
  ! capture_screen | grep -qF -- "$1" || fail "not expected on the screen: \"$1\"${2:+ ($2)}"
  e2e_pass
}
# Also looks at the lines that scrolled off the top.
assert_output_contains() {
  capture_all | grep -qF -- "$1" || fail "expected in the pane: \"$1\"${2:+ ($2)}"
  e2e_pass
}
assert_equal() {
  [ "$1" = "$2" ] || fail "${3:-value}: expected \"$1\", got \"$2\""
  e2e_pass
}
# kinlex-check on $DB: a database it calls damaged fails the test with its
# report; $1, when given, says when ("after the run").
assert_database_sound() {
  "$KINLEX_TOOLS_DIR/kinlex-check" "$DB" >"$E2E_TMP/check" 2>&1 || fail "kinlex-check${1:+ $1}: $(cat "$E2E_TMP/check")"
}
assert_status() {
  [ -n "$EXIT_STATUS" ] || fail "assert_status before wait_for_exit"
  assert_equal "$1" "$EXIT_STATUS" "exit status"
}

finish() {
  echo "PASS: $(basename "$0") ($E2E_CHECKS checks)"
  exit 0
}

# ---- Helpers for runs on a database ----
#   wait_for_row ROW REGEX [TIMEOUT]  wait until screen row ROW matches REGEX
#   record_output                     keep every byte the program writes from now on
#   wait_for_output "text" [TIMEOUT]  wait until the kept output holds the text
#   name_cells                        the cells of the name browser page
#   go_to_cell N                      highlight cell N of the first browser page
#   wait_for_cell N NAME COUNT        wait until cell N shows NAME with COUNT

e2e_row_matches() { screen_row "$1" | grep -qE -- "$2"; }
wait_for_row() {
  local row=$1 pattern=$2
  e2e_until "${3:-$E2E_TIMEOUT}" e2e_row_matches "$row" "$pattern" && return 0
  fail "row $row did not match /$pattern/ within ${3:-$E2E_TIMEOUT} s"
}

# Screens that pass too quickly to be seen by looking at the pane (the
# phase messages) are found in the program's output, with the terminal's
# control sequences taken out.
record_output() {
  : >"$E2E_TMP/output"
  e2e_tmux pipe-pane -o -t "$E2E_SESSION" "cat >>$(printf '%q' "$E2E_TMP/output")" || fail "pipe-pane"
}
recorded_text() {
  LC_ALL=C sed -e 's/\x1b\[[0-9;?]*[ -\/]*[@-~]//g' -e 's/\x1b[()][0-9A-Za-z]//g' -e 's/\x1b[=>78]//g' "$E2E_TMP/output"
}
e2e_output_holds() { recorded_text | grep -qaF -- "$1"; }
wait_for_output() {
  local text=$1
  e2e_until "${2:-$E2E_TIMEOUT}" e2e_output_holds "$text" && return 0
  fail "the program's output did not hold \"$text\" within ${2:-$E2E_TIMEOUT} s"
}

# The name browser's page, one line per filled cell:
#   CELL<TAB>NAME<TAB>COUNT
# CELL is 1..80, down each of the four columns; NAME without its trailing
# blanks; characters outside ASCII read as "?".
name_cells() {
  capture_screen | head -n 20 | LC_ALL=C.UTF-8 sed 's/[^ -~]/?/g' | LC_ALL=C awk '
    { for (k = 0; k < 4; k++) {
        cell = substr($0, 1 + 20 * k, 19)
        if (cell !~ /[^ ]/) continue
        if (match(cell, /-?[0-9]+$/)) { count = substr(cell, RSTART); name = substr(cell, 1, RSTART - 1) }
        else { count = "***"; name = substr(cell, 1, 16) }
        sub(/ +$/, "", name)
        printf "%d\t%s\t%s\n", 20 * k + NR, name, count
      } }' | sort -n
}

# Highlights cell N (1..80) of the page on the screen: Home, then down the
# first column and right across.
go_to_cell() {
  local cell=$1 keys=(Home) i
  for ((i = 1; i < (cell - 1) % 20 + 1; i++)); do keys+=(Down); done
  for ((i = 0; i < (cell - 1) / 20; i++)); do keys+=(Right); done
  send_keys "${keys[@]}"
}

e2e_cell_is() { [ "$(name_cells | awk -F'\t' -v c="$1" '$1 == c')" = "$2" ]; }
wait_for_cell() {
  local expected
  expected=$(printf '%s\t%s\t%s' "$1" "$2" "$3")
  e2e_until "$E2E_TIMEOUT" e2e_cell_is "$1" "$expected" && { e2e_pass; return 0; }
  fail "cell $1 does not show \"$2\" with the count $3"
}

# Starts the program on the database directory DIR (under $E2E_TMP) and
# goes through the warning and the rules menu, as they are, to the name
# browser.
open_name_browser() {
  start_program --dir "$E2E_TMP" -- "$1"
  wait_for "Push the F1 key to continue"
  send_keys F1
  wait_for "Rules to follow in capitalizing"
  send_keys 0
  wait_for "<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,"
}

# Of the cells that name_cells lists (on standard input), those safe to edit
# by typing: plain ASCII, unique in any letter case (a search finds them and
# nothing else), not the root name, with a count in three columns.
editable_cells() {
  awk -F'\t' '
    { upper[NR] = toupper($2); line[NR] = $0; name[NR] = $2; count[NR] = $3; seen[toupper($2)]++ }
    END { for (i = 1; i <= NR; i++)
            if (seen[upper[i]] == 1 && name[i] !~ /[?]/ && upper[i] != "NAME" && count[i] ~ /^[0-9]+$/)
              print line[i] }'
}

# ---- Shared set-ups and endings ----
#   require_strace                    skip (77) where strace may not trace; sets REAL_BIN
#                                     (the program itself) and RENAMES (the calls that move files)
#   traced_whole_run DIR              whole_run DIR to its end, its renames kept in $E2E_TMP/renames
#   rename_number REGEX               which of the kept renames (1, 2, ...) first matches REGEX
#   generate_database DIR NAMES INDIVIDUALS MARRIAGES SEED
#                                     a database written by kinlex-mkdb in DIR
#   make_database DIR NAMES INDIVIDUALS MARRIAGES SEED
#                                     the same, and a copy in $E2E_TMP/original
#   write_name_database DIR TEXT:USES...
#                                     a database written byte by byte: the names in file order,
#                                     each with the individuals naming it first; no marriages
#   whole_run DIR                     start on DIR, F1, the rules menu, Esc in the browser
#   name_records_in FILE              NUMBER<TAB>TEXT for every record of a name file
#   open_browser_on_names TEXT:USES...
#                                     write_name_database in DB=$E2E_TMP/db, then open_name_browser
#   open_directory_from_menu DIR      start in $E2E_TMP, choose "Other" and type DIR
#   leave_from_rules_menu             rules menu -> directory menu -> end, status 0
#   end_at_missing_directory          Enter on a directory that does not exist, back to the
#                                     menu, Esc ends the run with status 0
#   quit_leaving_database_as_it_was   Alt-F5; the run ends with status 0 and the
#                                     database files are those of $E2E_TMP/original

HELP_ROW_23="<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,"
CHANGE_HELP_ROW_23="<Ctrl-F10> to delete the change, <Alt-F5> to quit the program,"
RULES_MENU="     Rules to follow in capitalizing     "

require_strace() {
  command -v strace >/dev/null || fail "strace is not installed (scripts/install-deps.sh lists it)"
  if ! strace -o /dev/null true 2>/dev/null; then
    echo "SKIP: strace may not trace here (ptrace not permitted)"
    exit 77
  fi
  REAL_BIN=$KINLEX_BIN
  RENAMES=rename,renameat,renameat2,link,linkat
}

traced_whole_run() {
  cat >"$E2E_TMP/traced-kinlex" <<SCRIPT
#!/bin/bash
exec strace -f -qq -o $(printf '%q' "$E2E_TMP/renames") -e trace=$RENAMES $(printf '%q' "$REAL_BIN") "\$@"
SCRIPT
  chmod +x "$E2E_TMP/traced-kinlex"
  KINLEX_BIN="$E2E_TMP/traced-kinlex"
  whole_run "$1"
  wait_for "KINLEX has finished."
  wait_for_exit
  assert_status 0
  KINLEX_BIN=$REAL_BIN
}

rename_number() {
  grep -E "^[0-9]+ +($(echo "$RENAMES" | tr , '|'))\(" "$E2E_TMP/renames" | grep -nE -- "$1" | head -n 1 | cut -d: -f1
}

generate_database() {
  "$KINLEX_TOOLS_DIR/kinlex-mkdb" "$1" --names "$2" --individuals "$3" --marriages "$4" --seed "$5" >/dev/null ||
    fail "kinlex-mkdb could not write the database"
}
make_database() {
  generate_database "$@"
  cp -r "$1" "$E2E_TMP/original"
}

e2e_byte() { printf "\\$(printf '%03o' "$1")"; }
e2e_zeros() { head -c "$1" /dev/zero; }
e2e_header() { printf '#%10d' "$1"; printf '%*s' $(($2 - 11)) ''; }  # COUNT LENGTH
write_name_database() {
  local dir=$1 entry text i u people=0
  shift
  mkdir -p "$dir"
  {
    e2e_header $# 21
    for entry in "$@"; do
      text=${entry%:*}
      e2e_zeros 2; printf '%s' "$text"; e2e_zeros $((19 - ${#text}))
    done
  } >"$dir/NAME2.DAT"
  for entry in "$@"; do people=$((people + ${entry##*:})); done
  {
    e2e_header "$people" 92
    i=0
    for entry in "$@"; do
      i=$((i + 1))
      for ((u = 0; u < ${entry##*:}; u++)); do  # an individual with name i as its first reference
        e2e_byte $((i % 256)); e2e_byte $((i / 256)); e2e_zeros 8; printf ' '; e2e_zeros 81
      done
    done
  } >"$dir/INDIV2.DAT"
  e2e_header 0 28 >"$dir/MARR2.DAT"
  [ "$(wc -c <"$dir/INDIV2.DAT")" -eq $(((people + 1) * 92)) ] || fail "INDIV2.DAT was not written whole"
}

whole_run() {
  start_program --dir "$E2E_TMP" -- "$1"
  wait_for "Push the F1 key to continue"
  send_keys F1
  wait_for "$RULES_MENU"
  send_keys 0
  wait_for "$HELP_ROW_23"
  send_keys Escape
}

# Every record after the header, up to the end of the file (not only as
# many as the header counts).
name_records_in() {
  od -An -v -tu1 -w21 "$1" | LC_ALL=C awk 'NR > 1 {
      text = ""
      for (i = 3; i <= 19 && $i != 0; i++) text = text sprintf("%c", $i)
      print NR - 1 "\t" text }'
}

open_browser_on_names() {
  DB="$E2E_TMP/db"
  write_name_database "$DB" "$@"
  open_name_browser db
}

open_directory_from_menu() {
  start_program --dir "$E2E_TMP"
  wait_for "Push the F1 key to continue"
  send_keys F1
  wait_for " Where is NAME2.DAT located? "
  send_keys 4
  wait_for "Location of NAME2.DAT:"
  send_text "$1"
  send_keys Enter
}

leave_from_rules_menu() {
  send_keys 4
  wait_for " Where is NAME2.DAT located? "
  send_keys 0
  wait_for_exit
  assert_status 0
}

end_at_missing_directory() {
  send_keys Enter
  wait_for "The directory you have selected does not exist."
  send_keys Space
  wait_for "Where is NAME2.DAT located?"
  send_keys Escape
  wait_for_exit
  assert_status 0
}

quit_leaving_database_as_it_was() {
  local file
  send_keys M-F5
  wait_for_exit
  assert_status 0
  for file in NAME2.DAT INDIV2.DAT MARR2.DAT; do
    cmp -s "$E2E_TMP/original/$file" "$DB/$file" || fail "$file changed although the run was quit"
    e2e_pass
  done
}
