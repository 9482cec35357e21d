#!/usr/bin/env bash
# Runs every benchmark program of a build configured with -DKINLEX_BENCH=ON
# and prints the results, then the peak memory of one pipeline run, then the
# program's load and rebuild in a terminal (tmux) against copying its files
# (scripts/tmux_timing.py), with its peak memory.
#   scripts/bench.sh BUILD_DIR [extra Google Benchmark flags...]
# Times are only comparable within one run (pipeline against the copy
# baseline printed beside it); the machine's load changes them.
# KINLEX_BENCH_DIR chooses where the scratch databases go (default: the
# system's temporary directory); it should be on a real disk.
set -euo pipefail

build=${1:?usage: scripts/bench.sh BUILD_DIR [benchmark flags...]}
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)

programs=()
for source in "$source_dir"/bench/*.cc; do
  name=$(basename "$source" .cc)
  if [ ! -x "$build/$name" ]; then
    echo "bench: $build/$name is missing; build with -DKINLEX_BENCH=ON first" >&2
    exit 1
  fi
  programs+=("$name")
done

for name in "${programs[@]}"; do
  echo "== $name"
  "$build/$name" "$@"
  echo
done

echo "== peak memory of one pipeline run (with edits)"
pipeline="$build/pipeline_bench"
if [ ! -x "$pipeline" ]; then
  echo "bench: no pipeline_bench in $build; memory not measured"
elif [ ! -x /usr/bin/time ]; then
  echo "bench: /usr/bin/time is missing (Debian package 'time'); memory not measured"
else
  # The whole process: it also generates the database and holds it in
  # memory. The run's own share is the rssPeakMiB - rssStartMiB counters of
  # BM_Pipeline above (measured around each run inside the process).
  log=$(mktemp)
  if /usr/bin/time -v "$pipeline" --benchmark_filter='^BM_Pipeline/edits:3000/dictionary:0/' >/dev/null 2>"$log"; then
    peak=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$log")
    echo "pipeline_bench, one case (BM_Pipeline/edits:3000/dictionary:0): ${peak} kB maximum resident set size (/usr/bin/time -v)"
  else
    cat "$log" >&2
    exit 1
  fi
fi

largest=$(mktemp -d "${KINLEX_BENCH_DIR:-${TMPDIR:-/tmp}}/kinlex-largest-XXXXXX")
trap 'rm -f "${log:-}"; rm -rf "$largest"' EXIT
"$build/kinlex-mkdb" "$largest/db" --names 65535 --individuals 65535 --marriages 32767 --seed 3 >/dev/null

echo
echo "== the whole headless run as a process on the largest database, against copying its three files"
if [ -x "$build/headless_run" ]; then
  python3 "$source_dir/scripts/process_timing.py" "$build/headless_run" "$largest/db" 7 0 3000
else
  echo "bench: $build/headless_run missing; not measured"
fi

echo
echo "== the program in a terminal (tmux) on the largest database, against copying its three files"
if ! command -v tmux >/dev/null || [ ! -x "$build/kinlex" ] || [ ! -x "$build/kinlex-mkdb" ] || [ ! -x /usr/bin/time ]; then
  echo "bench: tmux, /usr/bin/time, $build/kinlex or $build/kinlex-mkdb missing; not measured"
else
  python3 "$source_dir/scripts/tmux_timing.py" "$build/kinlex" "$largest/db" 5
fi
