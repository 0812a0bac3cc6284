#!/usr/bin/env bash
# What timing every request costs: the 4 KB results with and without the
# run's details (VQX_DETAILS=0), on both queued backends, the two settings
# taking turns so that both see the same machine. Prints the median of each
# and the difference; asserts nothing.
# Usage: scripts/bench-details.sh [FOLDER] [SIZE_MB]
# Environment: VQX_BUILD_DIR (default build), ROUNDS (default 5),
#   PASS_MS (default 3000), PASSES (default 2), TESTS (default "4k 4kqd32").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=${2:-256}
rounds=${ROUNDS:-5}
pass_ms=${PASS_MS:-3000}
passes=${PASSES:-2}
tests=${TESTS:-4k 4kqd32}
need_mb=$((size + 512))
name=vqx-bench-details

source "$root/scripts/bench-common.sh"

results=$work/results.txt
: >"$results"
for ((r = 1; r <= rounds; r++)); do
  # Which setting goes first changes from round to round, so that neither
  # always follows the same run.
  order="1 0"
  ((r % 2 == 0)) && order="0 1"
  for backend in uring threads; do
    for details in $order; do
      for test in $tests; do
        json=$(VQX_ASYNC=$backend VQX_DETAILS=$details "$cli" --test "$test" --size "$size" \
          --passes "$passes" --pass-ms "$pass_ms" --json --dir "$work" 2>/dev/null)
        python3 - "$backend" "$details" "$test" "$json" >>"$results" <<'PY'
import json, sys
backend, details, test, text = sys.argv[1:]
scores = json.loads(text)["scores"]
suffix = "4KB32QD" if test == "4kqd32" else "4KB"
for way in ("Read", "Write"):
    print(backend, "Random" + way + suffix, details, scores["Random" + way + suffix])
PY
      done
    done
  done
  echo "round $r of $rounds done"
done

python3 - "$results" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    backend, name, details, score = line.split()
    runs.setdefault((backend, name), {}).setdefault(details, []).append(float(score))
print(f"{'backend':8} {'result':20} {'with MB/s':>10} {'without':>10} {'change':>8}")
for (backend, name), by in sorted(runs.items()):
    on, off = statistics.median(by["1"]), statistics.median(by["0"])
    print(f"{backend:8} {name:20} {on:10.1f} {off:10.1f} {100 * (on - off) / off:+7.1f}%")
PY
