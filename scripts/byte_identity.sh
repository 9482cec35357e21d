#!/usr/bin/env bash
# Compares the files two builds of the program write: each runs the whole
# headless pipeline (bench/headless_pipeline.h) on the same databases, with
# and without scripted edits and a dictionary, and every file left in the
# directory must be byte for byte the same.
#   scripts/byte_identity.sh BASE_TREE BASE_BUILD [NEW_TREE NEW_BUILD]
# A tree is a source folder, a build is its build folder holding
# libkinlex_core.a (and libkinlex_test_doubles.a) and kinlex-mkdb (any
# build type). NEW defaults to this tree and its build/.
# KINLEX_IDENTITY_LARGE=0 leaves out the largest databases. Exit status 0
# when every case matches, 1 otherwise.
set -euo pipefail

base_tree=$(cd "${1:?usage: scripts/byte_identity.sh BASE_TREE BASE_BUILD [NEW_TREE NEW_BUILD]}" && pwd)
base_build=$(cd "${2:?missing BASE_BUILD}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
new_tree=$(cd "${3:-$here}" && pwd)
new_build=$(cd "${4:-$here/build}" && pwd)
large=${KINLEX_IDENTITY_LARGE:-1}

work=$(mktemp -d "${TMPDIR:-/tmp}/kinlex-identity-XXXXXX")
trap 'rm -rf "$work"' EXIT

runner() {  # TREE BUILD OUT
  # The headless backend is in libkinlex_test_doubles.a where a build has
  # one, in libkinlex_core.a in older builds.
  local doubles=()
  if [ -f "$2/libkinlex_test_doubles.a" ]; then doubles=("$2/libkinlex_test_doubles.a"); fi
  g++ -std=c++20 -O2 -I"$1/src" "$here/bench/identity/headless_run.cc" "${doubles[@]}" "$2/libkinlex_core.a" \
    -lncursesw -ltinfo -o "$3"
}
runner "$base_tree" "$base_build" "$work/run_base"
runner "$new_tree" "$new_build" "$work/run_new"
mkdb="$new_build/kinlex-mkdb"

# Every name text of the database made the same ("Smith"), or only K
# distinct texts: files a tool that does not merge equal names could leave.
same_names() {  # DIR DISTINCT
  python3 - "$1" "$2" <<'PY'
import sys
path, distinct = sys.argv[1] + "/NAME2.DAT", int(sys.argv[2])
data = bytearray(open(path, "rb").read())
texts = [b"Smith"] if distinct == 1 else [b"Smith", b"SMITH", b"smith", b"Jones", b"Brown", b"brown", b"Taylor", b"Wilson"][:distinct]
for k, at in enumerate(range(21, len(data) - 20, 21)):
    if k == 0:
        continue  # the root name stays
    t = texts[k % len(texts)].ljust(17, b" ")
    data[at + 2:at + 19] = t
open(path, "wb").write(data)
PY
}

same_names_1() { same_names "$1" 1; }
same_names_8() { same_names "$1" 8; }

# A dictionary of every tenth name with its letter case turned around.
dictionary() {  # DIR
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1] + "/NAME2.DAT", "rb").read()
lines = []
for k, at in enumerate(range(21, len(data) - 20, 21)):
    if k % 10 == 3:
        text = data[at + 2:at + 19].rstrip(b" \0").swapcase()
        if text:
            lines.append(text + b"\r\n")
open(sys.argv[1] + "/KINLEX.DCT", "wb").write(b"".join(lines))
PY
}

failures=0
cases=0
check() {  # LABEL EDITS PREPARE MKDB-ARGS...
  local label=$1 edits=$2 prepare=$3
  shift 3
  rm -rf "$work/db" "$work/base" "$work/new"
  "$mkdb" "$work/db" "$@" >/dev/null
  if [ -n "$prepare" ]; then eval "$prepare \"$work/db\""; fi
  cp -r "$work/db" "$work/base"
  cp -r "$work/db" "$work/new"
  local out_base out_new
  out_base=$("$work/run_base" "$work/base" "$edits" 2>&1) || { echo "FAIL $label: baseline run: $out_base"; failures=$((failures + 1)); return; }
  out_new=$("$work/run_new" "$work/new" "$edits" 2>&1) || { echo "FAIL $label: new run: $out_new"; failures=$((failures + 1)); return; }
  cases=$((cases + 1))
  local problem=""
  [ "$out_base" = "$out_new" ] || problem="counts differ: '$out_base' / '$out_new'"
  local names
  names=$( (cd "$work/base" && ls; cd "$work/new" && ls) | sort -u)
  for f in $names; do
    if [ ! -f "$work/base/$f" ] || [ ! -f "$work/new/$f" ]; then
      problem="$problem; $f only in one"
    elif [ "$f" = KINLEX.LOG ]; then
      # The record of the run carries the date and time.
      cmp -s <(sed 's/[0-9][0-9]*[:.\/-][0-9][0-9]*[:.\/-][0-9][0-9]*//g' "$work/base/$f") \
             <(sed 's/[0-9][0-9]*[:.\/-][0-9][0-9]*[:.\/-][0-9][0-9]*//g' "$work/new/$f") || problem="$problem; $f differs"
    else
      cmp -s "$work/base/$f" "$work/new/$f" || problem="$problem; $f differs"
    fi
  done
  if [ -n "$problem" ]; then
    echo "FAIL $label (edits $edits): $problem"
    failures=$((failures + 1))
  else
    echo "same $label (edits $edits): $out_new"
  fi
}

for edits in 0 40; do
  check "default" $edits "" --seed 1
  check "no root name" $edits "" --seed 2 --root-number 0
  check "stray references" $edits "" --seed 4 --stray-references 25
  check "dictionary" $edits dictionary --seed 5 --names 900 --individuals 1500 --marriages 600
  check "one text" $edits "same_names_1" --seed 6 --names 700 --individuals 900 --marriages 300
  check "few texts" $edits "same_names_8" --seed 7 --names 700 --individuals 900 --marriages 300
done
for size in 1000 8000 30000; do
  for edits in 0 300; do
    check "$size names" $edits "" --seed 8 --names $size --individuals $size --marriages $((size / 2))
  done
done
if [ "$large" = 1 ]; then
  for edits in 0 3000; do
    check "largest" $edits "" --names 65535 --individuals 65535 --marriages 32767 --seed 3
    check "largest, dictionary" $edits dictionary --names 65535 --individuals 65535 --marriages 32767 --seed 3
  done
  check "32000 Smith" 0 "same_names_1" --names 32000 --individuals 32000 --marriages 16000 --seed 9
fi

echo "$cases cases compared, $failures failed"
[ "$failures" = 0 ]
