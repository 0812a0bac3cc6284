#!/usr/bin/env bash
# Each of the eight measurements of vqx-cli --io direct against the fio job of
# the same shape with --direct=1, on the same file system, in one run. Prints
# a table with the ratios and each vqx-cli result's drive share; asserts
# nothing.
#
# The shapes are those of bench-all.sh (1 MiB sequential, 512 KB and 4 KB
# random at queue depth 1 with psync, 4 KB random at queue depth 32 with
# io_uring, positions drawn anew for each request, the writes' flush inside
# the measured time, one unscored run first); only the page cache is out of
# the way on both sides. So the test file need not fit in memory.
# Usage: scripts/bench-direct.sh [FOLDER] [SIZE_MB]
#   FOLDER   where the test files go (default: a new temporary folder in the
#            current folder); removed again at the end. Must take O_DIRECT.
#   SIZE_MB  test file size (default 1024)
# Environment: VQX_BUILD_DIR (default build), PASS_MS (default 6000),
#   PASSES (default 3: vqx-cli keeps its best pass, fio the best of as many runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=${2:-1024}
pass_ms=${PASS_MS:-6000}
passes=${PASSES:-3}
need_mb=$((size + 512))  # one test file at a time
need_cache=0
name=vqx-bench-direct

command -v fio >/dev/null || bash "$root/scripts/setup.sh" --bench
source "$root/scripts/bench-common.sh"
echo "Pass: $pass_ms ms; passes: $passes; I/O: direct"
echo "fio: $(fio --version)"
export FIO_DIRECT=1
fio_file=$work/fio-test.bin

declare -A vqx fio_mb share
names=()
for group in "${groups[@]}"; do
  read -r test read_name read_rw write_name write_rw bs engine depth <<<"$group"
  names+=("$read_name" "$write_name")
  echo "load:$(uptime | sed 's/.*load average://')"
  echo "vqx-cli --io direct --test $test ..."
  if ! json=$("$cli" --io direct --test "$test" --size "$size" --passes "$passes" \
              --pass-ms "$pass_ms" --dir "$work" --json); then
    echo "vqx-cli refused a direct run in $work" >&2
    exit 1
  fi
  for name in "$read_name" "$write_name"; do
    read -r vqx[$name] share[$name] passes_text < <(python3 -c '
import json, sys
result = json.load(sys.stdin)
name = sys.argv[1]
share = result["drive"][name]["share"]
# Each pass from the timeline: its bytes over its time; pass 0 is the warm-up.
totals = {}
for piece in result["details"][name]["timeline"]:
    moved, ms = totals.get(piece["pass"], (0, 0))
    totals[piece["pass"]] = (moved + piece["bytes"], ms + piece["ms"])
rates = ["%.1f" % (moved / 1e6 / (ms / 1e3)) for _, (moved, ms) in sorted(totals.items()) if ms]
rates[0] = "(warm-up %s)" % rates[0]
print("%.1f %s %s" % (result["scores"][name], "unknown" if share is None else "%.1f" % share,
                      " ".join(rates)))' \
      "$name" <<<"$json")
    echo "  vqx-cli $name: $passes_text"
  done
  echo "fio --direct=1 $read_name, $write_name ..."
  fio_group "$read_name" "$read_rw" "$write_name" "$write_rw" "$bs" "$engine" "$depth"
done
echo "load:$(uptime | sed 's/.*load average://')"

echo
printf '%-20s %16s %14s %8s %9s\n' "Test" "vqx-cli (MB/s)" "fio -direct" "ratio" "drive %"
for name in "${names[@]}"; do
  printf '%-20s %16s %14s %8s %9s\n' "$name" "${vqx[$name]}" "${fio_mb[$name]}" \
    "$(ratio "${vqx[$name]}" "${fio_mb[$name]}")" "${share[$name]}"
done
