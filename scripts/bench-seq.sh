#!/usr/bin/env bash
# Sequential read rate of vqx-cli against dd on a cached file of the same size,
# on the same file system. Prints figures; asserts nothing.
# Usage: scripts/bench-seq.sh [FOLDER] [SIZE_MB]
#   FOLDER   where the test files go (default: a new temporary folder in the
#            current folder, so on the current drive); removed again at the end
#   SIZE_MB  test file size (default 1024)
# Environment: VQX_BUILD_DIR (default build), DD_RUNS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=${2:-1024}
dd_runs=${DD_RUNS:-5}
need_mb=$((size * 2 + 512))  # both files stay cached
name=vqx-bench-seq

source "$root/scripts/bench-common.sh"

file=$work/dd-test.bin
dd if=/dev/urandom of="$file" bs=1M count="$size" status=none
cat "$file" >/dev/null  # into the cache

best_dd=0
for ((i = 1; i <= dd_runs; i++)); do
  # "N bytes (...) copied, S s, R GB/s": rate from the bytes and seconds.
  line=$(LC_ALL=C dd if="$file" of=/dev/null bs=1M 2>&1 | tail -n 1)
  rate=$(awk '{bytes = $1; for (k = 1; k <= NF; k++) if ($(k + 1) == "s,") secs = $k;
               printf "%.1f", bytes / secs / 1e6}' <<<"$line")
  echo "dd run $i: $rate MB/s"
  best_dd=$(awk -v a="$best_dd" -v b="$rate" 'BEGIN {print (b > a) ? b : a}')
done
rm -f "$file"

json=$("$cli" --test seq --size "$size" --passes 3 --dir "$work" --json)
vqx=$(python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["scores"]["SequentialRead"])' <<<"$json")

echo
printf '%-34s %12s\n' "Measurement" "MB/s"
printf '%-34s %12s\n' "dd cached read, bs=1M (best of $dd_runs)" "$best_dd"
printf '%-34s %12s\n' "vqx-cli SequentialRead (best of 3)" "$vqx"
printf '%-34s %12s\n' "ratio vqx-cli / dd (goal >= 0.9)" "$(awk -v a="$vqx" -v b="$best_dd" 'BEGIN {printf "%.3f", a / b}')"
