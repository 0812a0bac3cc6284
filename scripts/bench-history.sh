#!/usr/bin/env bash
# What the run history costs: storing one run into a history that already
# holds RUNS runs (open the file, add the run in its transaction, close: what
# a run's end adds), and listing all of them and comparing two, on the file
# system of FOLDER. Prints the medians and maxima against the aims (under
# 20 ms and under 100 ms); asserts nothing.
# Usage: scripts/bench-history.sh [FOLDER] [RUNS]
# Environment: VQX_BUILD_DIR (default build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-${TMPDIR:-/tmp}}
runs=${2:-10000}
build=${VQX_BUILD_DIR:-$root/build}
if [[ ! -x $build/tests/vqx_history_bench ]]; then
  echo "Building vqx_history_bench in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target vqx_history_bench -j"$(nproc)" >/dev/null
fi
work=$(mktemp -d "$folder/vqx-bench-history.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "History in $work ($(df -PT "$work" | awk 'NR == 2 { print $2 }')), $runs runs"
"$build/tests/vqx_history_bench" "$work" "$runs"
echo "Aims: storing a run under 20 ms; listing $runs runs and comparing two under 100 ms."
