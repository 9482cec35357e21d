#!/usr/bin/env bash
# Makes a fresh demo database in a new temporary folder (never over an
# existing one) and starts kinlex on it in this terminal.
set -euo pipefail
build=${1:-build}
demo=$(mktemp -d "${TMPDIR:-/tmp}/kinlex-demo-XXXXXX")
"$build/kinlex-mkdb" "$demo" --names 400 --individuals 900 --marriages 300 --seed 7 >/dev/null
echo "Demo database: $demo"
# A smaller window shows a notice until it is made large enough.
echo "kinlex needs a window of at least 80 columns and 25 rows (80x25)."
exec "$build/kinlex" "$demo"
