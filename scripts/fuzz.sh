#!/usr/bin/env bash
# Fuzzes every libFuzzer target of a fuzz build for a while.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]
#
# Each target (default: every *_fuzz in BUILD_DIR) runs for SECONDS
# (default 180) with its working corpus in BUILD_DIR/corpus/<name>, seeded
# from tests/fuzz/corpus/<name>; new inputs stay there for the next run.
# Crashing inputs go to BUILD_DIR/artifacts/<name>/, the fuzzer's output to
# BUILD_DIR/fuzz-logs/<name>.log. The targets run side by side, at most
# FUZZ_JOBS at a time (default: the number of cores). Exits 1 when any
# target found something, 2 on wrong use.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS] [TARGET...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=${2:-180}
shift $(( $# >= 2 ? 2 : 1 ))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/*_fuzz; do
    [ -x "$program" ] && targets+=("$(basename "$program" _fuzz)")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build (build it with: make fuzz-build)" >&2
  exit 2
fi

# Options for single targets: the dictionary reader works in chunks of
# 4096 bytes, so its inputs must be able to reach past one.
options_for() {
  case "$1" in
    dictionary) echo "-max_len=10000" ;;
    *) echo "" ;;
  esac
}

run_target() {
  local name=$1
  local program="$build/${name}_fuzz"
  local corpus="$build/corpus/$name"
  local artifacts="$build/artifacts/$name"
  local log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  if [ -d "$source_dir/tests/fuzz/corpus/$name" ]; then
    cp -n "$source_dir/tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  fi
  # shellcheck disable=SC2046
  "$program" "$corpus" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" $(options_for "$name") >"$log" 2>&1
}

declare -A pids=()
failed=0
wait_one() {
  local pid=$1 name=$2
  if wait "$pid"; then
    echo "$name: clean ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/fuzz-logs/$name.log" | awk '{print $2}') runs)"
  else
    echo "$name: FOUND SOMETHING, see $build/fuzz-logs/$name.log and $build/artifacts/$name/" >&2
    failed=1
  fi
}

echo "Fuzzing ${targets[*]} for $seconds s each, $jobs at a time"
mkdir -p "$build/fuzz-logs"
start_mark="$build/fuzz-logs/.started"
touch "$start_mark"
running=()
for name in "${targets[@]}"; do
  if [ ! -x "$build/${name}_fuzz" ]; then
    echo "$name: no program $build/${name}_fuzz" >&2
    failed=1
    continue
  fi
  run_target "$name" &
  pids[$name]=$!
  running+=("$name")
  if [ ${#running[@]} -ge "$jobs" ]; then
    wait_one "${pids[${running[0]}]}" "${running[0]}"
    running=("${running[@]:1}")
  fi
done
for name in "${running[@]}"; do
  wait_one "${pids[$name]}" "$name"
done

# A finding leaves an artifact even when the fuzzer's status says nothing;
# artifacts of earlier runs do not count.
for name in "${targets[@]}"; do
  found=$(find "$build/artifacts/$name" -type f -newer "$start_mark" 2>/dev/null)
  if [ -n "$found" ]; then
    echo "$name: new artifacts:" >&2
    echo "$found" >&2
    failed=1
  fi
done
exit $failed
