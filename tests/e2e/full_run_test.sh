#!/bin/bash
# A whole run on a real terminal with edits of every kind, and then a look
# at the files it left, made independently of the program: the checker's
# verdict, the .OLD copies, and the names and their uses decoded from the
# bytes of the old and the new files.
source "$(dirname "$0")/lib.sh"
: "${KINLEX_TOOLS_DIR:?KINLEX_TOOLS_DIR must name the directory of kinlex-mkdb and kinlex-check}"

NEW_TEXT="Qzxwvyk"   # in no generated database: names are made of other letters

DB="$E2E_TMP/db"
make_database "$DB" 80 400 150 33

# ---- Reading the files byte by byte (od and awk only) ----
# Item count of a file's header: the number in bytes 2-11.
header_count() { head -c 11 "$1" | tail -c 10 | awk '{ print $1 + 0 }'; }
# NUMBER<TAB>TEXT for each name of a name file, in file order.
name_records() {
  od -An -v -tu1 -w21 "$1" | LC_ALL=C awk -v count="$(header_count "$1")" '
    NR > 1 && NR <= count + 1 {
      text = ""
      for (i = 3; i <= 19 && $i != 0; i++) text = text sprintf("%c", $i)
      print NR - 1 "\t" text }'
}
# NUMBER COUNT for each name number used by a record that is not deleted,
# 0 included, over the individuals and the marriages.
reference_counts() {
  {
    od -An -v -tu1 -w92 "$1/INDIV2.DAT" | awk -v count="$(header_count "$1/INDIV2.DAT")" \
      -v offsets="0 2 4 6 8 15 17 19 21 27 29 31 33 39 41 43 45 51 53 55 57 62 67 72" -v mark=10 \
      "$REFERENCE_PROGRAM"
    od -An -v -tu1 -w28 "$1/MARR2.DAT" | awk -v count="$(header_count "$1/MARR2.DAT")" \
      -v offsets="10 12 14 16 21" -v mark=27 "$REFERENCE_PROGRAM"
  } | awk '{ uses[$1]++ } END { for (n in uses) print n, uses[n] }' | sort -n
}
REFERENCE_PROGRAM='
  NR > 1 && NR <= count + 1 && $(mark + 1) != 68 {
    n = split(offsets, at, " ")
    for (i = 1; i <= n; i++) print $(at[i] + 1) + 256 * $(at[i] + 2) }'
# TEXT<TAB>USES for the names of a database directory, and "<NONE>" for
# the references that name nothing. The loading restyles the letter case of
# every name, so names are told apart by their upper-case text; the uses of
# names that differ only in letter case are added up.
name_uses() {
  reference_counts "$1" >"$E2E_TMP/counts"
  name_records "$1/NAME2.DAT" | LC_ALL=C awk -F'\t' -v counts="$E2E_TMP/counts" '
    BEGIN { while ((getline line < counts) > 0) { split(line, f, " "); uses[f[1]] = f[2] } }
    { total[toupper($2)] += uses[$1] }
    END { for (name in total) print name "\t" total[name]; print "<NONE>\t" (uses[0] + 0) }' | LC_ALL=C sort
}
uses_of() {
  printf '%s\n' "$1" | LC_ALL=C awk -F'\t' -v name="$2" '
    $1 == toupper(name) { print $2; found = 1 } END { if (!found) print "absent" }'
}
# Whether a name file holds a name with exactly this text.
holds_name() { name_records "$1" | cut -f2 | grep -qxF -- "$2"; }
# Every record marked deleted, as its line of bytes.
deleted_records() {
  od -An -v -tu1 -w92 "$1/INDIV2.DAT" | awk 'NR > 1 && $11 == 68'
  od -An -v -tu1 -w28 "$1/MARR2.DAT" | awk 'NR > 1 && $28 == 68'
}

# ---- The run ----
open_name_browser db

# Used names, plain ASCII and unique in any letter case, spread over the
# page; and an unused one that becomes a replacement.
cells=$(name_cells)
candidates=$(printf '%s\n' "$cells" | editable_cells)
used=$(printf '%s\n' "$candidates" | awk -F'\t' '$3 > 0 && $3 < 100')
unused=$(printf '%s\n' "$candidates" | awk -F'\t' '$3 == 0' | head -n 1)
used_count=$(printf '%s\n' "$used" | wc -l)
[ "$used_count" -ge 7 ] || fail "too few names to edit on the page: $cells"
[ -n "$unused" ] || fail "no unused name on the page: $cells"
pick() { printf '%s\n' "$used" | sed -n "$((1 + ($1 - 1) * (used_count - 1) / 6))p" | cut -f"$2"; }
restyled_cell=$(pick 1 1) restyled_name=$(pick 1 2) restyled_count=$(pick 1 3)
renamed_cell=$(pick 2 1) renamed_name=$(pick 2 2) renamed_count=$(pick 2 3)
replaced_cell=$(pick 3 1) replaced_name=$(pick 3 2) replaced_count=$(pick 3 3)
target_cell=$(pick 4 1) target_name=$(pick 4 2) target_count=$(pick 4 3)
deleted_cell=$(pick 5 1) deleted_name=$(pick 5 2) deleted_count=$(pick 5 3)
kept_cell=$(pick 6 1) kept_name=$(pick 6 2) kept_count=$(pick 6 3)
second_cell=$(pick 7 1) second_name=$(pick 7 2) second_count=$(pick 7 3)
unused_cell=$(printf '%s' "$unused" | cut -f1) unused_name=$(printf '%s' "$unused" | cut -f2)
restyled_text=$(printf '%s' "$restyled_name" | tr 'a-zA-Z' 'A-Za-z')

# The uses decoded from the files agree with the counts the browser shows.
before=$(name_uses "$E2E_TMP/original")
for name in "$restyled_name" "$renamed_name" "$replaced_name" "$target_name" "$deleted_name" "$kept_name" \
  "$second_name" "$unused_name"; do
  shown=$(printf '%s\n' "$cells" | awk -F'\t' -v name="$name" '$2 == name { print $3 }')
  assert_equal "$shown" "$(uses_of "$before" "$name")" "uses of $name in the original files"
done

edit_name() {  # CELL NAME TYPED
  go_to_cell "$1"
  send_keys Enter
  wait_for "Old Name: $2"
  send_text "$3"
  send_keys Enter
  wait_for_gone "Old Name: $2"
}
edit_name "$restyled_cell" "$restyled_name" "$restyled_text"
wait_for_cell "$restyled_cell" "$restyled_text" "$restyled_count"
edit_name "$renamed_cell" "$renamed_name" "$NEW_TEXT"
wait_for_cell "$renamed_cell" "$NEW_TEXT" "$renamed_count"
edit_name "$replaced_cell" "$replaced_name" "$target_name"
wait_for_cell "$replaced_cell" "$replaced_name" "-$replaced_count"
go_to_cell "$deleted_cell"
send_keys C-F10
wait_for_cell "$deleted_cell" "$deleted_name" "-$deleted_count"
go_to_cell "$kept_cell"
send_keys C-F10
wait_for_cell "$kept_cell" "$kept_name" "-$kept_count"
# A replacement by an unused name raises its count to 1.
edit_name "$second_cell" "$second_name" "$unused_name"
wait_for_cell "$second_cell" "$second_name" "-$second_count"
wait_for_cell "$unused_cell" "$unused_name" 1

# The change browser: withdraw the deletion of the name to keep (record 3).
send_keys Escape
wait_for "$CHANGE_HELP_ROW_23"
assert_equal "$(printf '%-16s to be deleted' "$kept_name")" "$(screen_row 3)" "change line 3"
assert_equal "$(printf '%-16s replaced by %s' "$second_name" "$unused_name")" "$(screen_row 4)" "change line 4"
send_keys Down Down C-F10
wait_for "This change deleted"
assert_equal "This change deleted" "$(screen_row 3)" "the withdrawn change"

# Esc: the rebuild, the closing screen, the end.
send_keys Escape
wait_for "KINLEX has finished."
wait_for_exit
assert_status 0
assert_output_contains "KINLEX has finished.  Check the results with RECSCAN DB."
assert_output_contains "The original copies of INDIV2.DAT, MARR2.DAT, and NAME2.DAT have been renamed"
assert_output_contains "to INDIV2.OLD, MARR2.OLD, and NAME2.OLD.  If there are any problems reported"
assert_output_contains "If you have any questions, read the KINLEXxx.DOC file."

# ---- The files left behind ----
checker=$("$KINLEX_TOOLS_DIR/kinlex-check" "$DB" 2>&1)
assert_equal 0 "$?" "kinlex-check status (report: $checker)"
for file in NAME2 INDIV2 MARR2; do
  cmp -s "$E2E_TMP/original/$file.DAT" "$DB/$file.OLD" || fail "$file.OLD is not the original $file.DAT"
  e2e_pass
done
for file in NAME2 INDIV2 MARR2; do
  cmp -s "$E2E_TMP/original/$file.DAT" "$DB/$file.ORG" || fail "$file.ORG is not the original $file.DAT"
  e2e_pass
done
assert_equal "INDIV2.DAT INDIV2.OLD INDIV2.ORG KINLEX.DCT KINLEX.LCK KINLEX.LOG MARR2.DAT MARR2.OLD MARR2.ORG NAME2.DAT NAME2.OLD NAME2.ORG" \
  "$(ls "$DB" | sort | tr '\n' ' ' | sed 's/ $//')" "files in the database directory"
[ ! -e "$DB/CHANGES.LST" ] || fail "CHANGES.LST is left after the run"
e2e_pass
assert_equal "$(printf '%s\r' "$restyled_text")" "$(cat "$DB/KINLEX.DCT")" "KINLEX.DCT"
assert_equal "1	Name" "$(name_records "$DB/NAME2.DAT" | head -n 1)" "name number 1"
assert_equal "$(header_count "$E2E_TMP/original/INDIV2.DAT")" "$(header_count "$DB/INDIV2.DAT")" "individuals"
assert_equal "$(header_count "$E2E_TMP/original/MARR2.DAT")" "$(header_count "$DB/MARR2.DAT")" "marriages"
assert_equal "$(deleted_records "$E2E_TMP/original")" "$(deleted_records "$DB")" "records marked deleted"

# Each edit, seen in the names and their uses.
after=$(name_uses "$DB")
old_uses() { uses_of "$before" "$1"; }
new_uses() { uses_of "$after" "$1"; }
assert_equal absent "$(new_uses "$replaced_name")" "the replaced name"
assert_equal $(($(old_uses "$target_name") + $(old_uses "$replaced_name"))) "$(new_uses "$target_name")" \
  "uses of the replacement $target_name"
assert_equal absent "$(new_uses "$second_name")" "the name replaced by an unused one"
assert_equal "$(old_uses "$second_name")" "$(new_uses "$unused_name")" "uses of the unused replacement $unused_name"
assert_equal absent "$(new_uses "$deleted_name")" "the deleted name"
assert_equal $(($(old_uses "<NONE>") + $(old_uses "$deleted_name"))) "$(new_uses "<NONE>")" \
  "references that name nothing"
assert_equal "$(old_uses "$kept_name")" "$(new_uses "$kept_name")" "uses of $kept_name, whose deletion was withdrawn"
holds_name "$DB/NAME2.DAT" "$restyled_text" || fail "NAME2.DAT lacks the restyled spelling $restyled_text"
e2e_pass
! holds_name "$DB/NAME2.DAT" "$restyled_name" || fail "NAME2.DAT still holds the spelling $restyled_name"
e2e_pass
assert_equal "$(old_uses "$restyled_name")" "$(new_uses "$restyled_text")" "uses of the restyled name"
holds_name "$DB/NAME2.DAT" "$NEW_TEXT" || fail "NAME2.DAT lacks the new name $NEW_TEXT"
e2e_pass
assert_equal absent "$(new_uses "$renamed_name")" "the old text of the renamed name"
assert_equal "$(old_uses "$renamed_name")" "$(new_uses "$NEW_TEXT")" "uses of the renamed name"
# Every other name that was used keeps its uses; the unused ones are gone,
# except the root name.
not_edited() {  # TABLE EXTRA-NAMES...: the table without the edited names
  local table=$1
  shift
  printf '%s\n' "$table" | LC_ALL=C awk -F'\t' -v edited="$(printf '%s\n' "${edited[@]}" "$@")" '
    BEGIN { n = split(edited, e, "\n"); for (i = 1; i <= n; i++) skip[toupper(e[i])] = 1 }
    !($1 in skip)'
}
edited=("$restyled_name" "$renamed_name" "$replaced_name" "$target_name" "$deleted_name" "$second_name"
  "$unused_name" "<NONE>")
expected=$(not_edited "$before" | awk -F'\t' '$2 > 0 || $1 == "NAME"')
actual=$(not_edited "$after" "$restyled_text" "$NEW_TEXT")
assert_equal "$expected" "$actual" "the names not edited, with their uses"

# The summary printed under the closing screen.
# Restyling makes some texts of the generated names identical; the rebuilt
# name file holds each text once, and the summary tells how many merged.
assert_equal "" "$(name_records "$DB/NAME2.DAT" | cut -f2 | LC_ALL=C sort | uniq -d)" "texts held twice in NAME2.DAT"
kept=$(header_count "$DB/NAME2.DAT")
merged=$(capture_all | sed -n 's/.* \([0-9][0-9]*\) identical merged,.*/\1/p' | head -n 1)
[ -n "$merged" ] || fail "the summary tells of no identical names merged"
dropped=$((80 - kept - 2 - 1 - merged))
assert_output_contains "Names 80 -> $kept: 2 replaced, 1 deleted, $merged identical merged, $dropped unused dropped;"
assert_output_contains "  originals in .OLD, .ORG"
# The line under it names the command that checks the real directory, and
# that command, run as printed, calls the database sound.
check_line=$(capture_all | grep -A1 -F "Check the rebuilt database with:" | tr -d '\n' |
  sed 's/^Check the rebuilt database with: *//')
assert_equal "kinlex-check $E2E_TMP/db" "$check_line" "the command under the summary (the real directory, though the program was given a relative one)"
(cd "$KINLEX_TOOLS_DIR" && PATH="$KINLEX_TOOLS_DIR:$PATH" eval "$check_line" >/dev/null) ||
  fail "the printed command did not call the database sound: $check_line"

# The record of the run in KINLEX.LOG: a line for each edit, found by grep.
LOG="$DB/KINLEX.LOG"
uses_text() { if [ "$1" = 1 ]; then echo "1 use"; else echo "$1 uses"; fi; }
log_has() { grep -qxF -- "$1" "$LOG" || fail "KINLEX.LOG lacks \"$1\": $(cat "$LOG")"; e2e_pass; }
head -n 1 "$LOG" | grep -qE "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} KINLEX rebuilt the database in $(cd "$DB" && pwd -P)\$" ||
  fail "first line of KINLEX.LOG: $(head -n 1 "$LOG")"
e2e_pass
sed -n 2p "$LOG" | grep -qE "^Names 80 -> $kept: [0-9]+ restyled, 2 replaced, 1 deleted, $merged merged because identical, $dropped unused dropped, 0 references cleared\$" ||
  fail "counts in KINLEX.LOG: $(sed -n 2p "$LOG")"
e2e_pass
log_has "Replaced: $replaced_name ($(uses_text "$replaced_count")) -> $target_name"
log_has "Replaced: $second_name ($(uses_text "$second_count")) -> $unused_name"
log_has "Deleted: $deleted_name ($(uses_text "$deleted_count"))"
log_has "Dictionary spelling added: $restyled_text"
assert_equal "$dropped" "$(grep -c '^Dropped as unused: ' "$LOG")" "names dropped as unused in KINLEX.LOG"
! grep -qF "$kept_name" "$LOG" || fail "KINLEX.LOG names $kept_name, whose deletion was withdrawn"
e2e_pass

finish
