#!/usr/bin/env bash
# Each of the eight measurements of vqx-cli --io direct against the fio job of
# the same shape with --direct=1, on the same file system, in one run. Prints
# a table with the medians, their ratio, the spread of each side and each
# vqx-cli result's drive share; asserts nothing.
#
# The shapes are those of bench-all.sh (1 MiB sequential, 512 KB and 4 KB
# random at queue depth 1 with psync, 4 KB random at queue depth 32 with
# io_uring, positions drawn anew for each request, the writes' flush inside
# the measured time); only the page cache is out of the way on both sides. So
# the test file need not fit in memory.
#
# The two tools take turns, one vqx-cli pass and one fio run per round: a
# virtual disk's speed drifts with what its host holds in memory, and turns
# spread that drift over both sides where blocks of runs would hand it to one.
# Usage: scripts/bench-direct.sh [FOLDER] [SIZE_MB]
#   FOLDER   where the test files go (default: a new temporary folder in the
#            current folder); removed again at the end. Must take O_DIRECT.
#   SIZE_MB  test file size (default 1024)
# Environment: VQX_BUILD_DIR (default build), PASS_MS (default 6000),
#   ROUNDS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=${2:-1024}
pass_ms=${PASS_MS:-6000}
rounds=${ROUNDS:-5}
need_mb=$((2 * size + 512))  # vqx-cli's test file beside fio's
need_cache=0
name=vqx-bench-direct

command -v fio >/dev/null || bash "$root/scripts/setup.sh" --bench
source "$root/scripts/bench-common.sh"
echo "Pass: $pass_ms ms; rounds: $rounds; I/O: direct"
echo "fio: $(fio --version)"
export FIO_DIRECT=1
fio_file=$work/fio-test.bin

# median and spread of the numbers on standard input: "MEDIAN MIN-MAX"
summary() {
  python3 -c '
import statistics, sys
v = [float(x) for x in sys.stdin.read().split()]
print("%.1f %.0f-%.0f" % (statistics.median(v), min(v), max(v)))'
}

declare -A vqx_runs fio_runs share
names=()
for group in "${groups[@]}"; do
  read -r test read_name read_rw write_name write_rw bs engine depth <<<"$group"
  names+=("$read_name" "$write_name")
  echo "load:$(uptime | sed 's/.*load average://')"
  echo "$test: laying out fio's file, one unscored fio run each way"
  fio_layout
  fio_once "$read_name" "$read_rw" "$bs" "$engine" "$depth" >/dev/null
  fio_once "$write_name" "$write_rw" "$bs" "$engine" "$depth" >/dev/null
  for ((r = 1; r <= rounds; r++)); do
    # vqx-cli's own unscored pass comes first in each direction.
    if ! json=$("$cli" --io direct --test "$test" --size "$size" --passes 1 \
                --pass-ms "$pass_ms" --dir "$work" --json 2>/dev/null); then
      echo "vqx-cli refused a direct run in $work" >&2
      exit 1
    fi
    for name in "$read_name" "$write_name"; do
      read -r score drive < <(python3 -c '
import json, sys
result = json.load(sys.stdin)
share = result["drive"][sys.argv[1]]["share"]
print("%.1f %s" % (result["scores"][sys.argv[1]], "unknown" if share is None else "%.1f" % share))' \
        "$name" <<<"$json")
      vqx_runs[$name]="${vqx_runs[$name]:-} $score"
      share[$name]=$drive
    done
    fio_runs[$read_name]="${fio_runs[$read_name]:-} $(fio_once "$read_name" "$read_rw" "$bs" "$engine" "$depth")"
    fio_runs[$write_name]="${fio_runs[$write_name]:-} $(fio_once "$write_name" "$write_rw" "$bs" "$engine" "$depth")"
    echo "  round $r: vqx-cli ${vqx_runs[$read_name]##* } ${vqx_runs[$write_name]##* }," \
         "fio ${fio_runs[$read_name]##* } ${fio_runs[$write_name]##* }"
  done
  rm -f "$fio_file"
done
echo "load:$(uptime | sed 's/.*load average://')"

echo
printf '%-20s %12s %11s %12s %11s %7s %8s\n' "Test" "vqx-cli MB/s" "(spread)" \
  "fio -direct" "(spread)" "ratio" "drive %"
for name in "${names[@]}"; do
  read -r vqx_median vqx_spread < <(summary <<<"${vqx_runs[$name]}")
  read -r fio_median fio_spread < <(summary <<<"${fio_runs[$name]}")
  printf '%-20s %12s %11s %12s %11s %7s %8s\n' "$name" "$vqx_median" "$vqx_spread" \
    "$fio_median" "$fio_spread" "$(ratio "$vqx_median" "$fio_median")" "${share[$name]}"
done
echo "(medians of $rounds rounds; ratio = vqx-cli / fio)"
