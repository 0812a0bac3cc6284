#!/usr/bin/env bash
# Each of the eight measurements of vqx-cli against the equivalent fio job, on
# the same file system and a cached test file of the same size. Prints a table;
# asserts nothing.
#
# What makes a fio job the equivalent of a vqx-cli test:
# - Each test group (seq, 512k, 4k, 4kqd32) runs on a test file laid out just
#   before it with 1 MiB writes of random bytes, as vqx-cli lays out its own for
#   every run. How a file entered the page cache matters: recent kernels (seen
#   on 6.18) let ext4 cache a file written in 1 MiB blocks in large folios, and
#   a 4 KB write into a large folio costs several times what it costs in a
#   small one (measured: about 5x for a 1 GB file), so a file that was evicted
#   and came back in 4 KB pieces is not comparable with a freshly laid out one.
# - Like vqx-cli's unscored first pass, a first fio run of each job is not
#   scored (for the write jobs, its flush also writes the new file back).
# - Random positions are drawn anew for every request, repeats allowed
#   (--norandommap), and differ from run to run (--randrepeat=0), as vqx-cli's
#   generator does; fio's default random map instead writes every block once
#   per cycle, so its final flush finds the whole file dirty and writes it as
#   one sequential stream, which is quicker than the scattered flush of
#   independently drawn positions.
# - Buffered, no cache invalidation, time based with the same pass length,
#   --end_fsync=1 for the writes (the flush is inside the measured time for
#   both), psync at queue depth 1 and io_uring at queue depth 32.
# Usage: scripts/bench-all.sh [FOLDER] [SIZE_MB]
#   FOLDER   where the test files go (default: a new temporary folder in the
#            current folder); removed again at the end
#   SIZE_MB  test file size (default 1024)
# Environment: VQX_BUILD_DIR (default build), PASS_MS (default 6000),
#   PASSES (default 3: vqx-cli keeps its best pass, fio the best of as many runs).
# The load average is printed before each group: other work on the machine
# moves these figures by tens of percent.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=${2:-1024}
pass_ms=${PASS_MS:-6000}
passes=${PASSES:-3}
need_mb=$((size + 512))  # one test file at a time
name=vqx-bench-all

command -v fio >/dev/null || bash "$root/scripts/setup.sh" --bench
source "$root/scripts/bench-common.sh"
echo "Pass: $pass_ms ms; passes: $passes"
echo "fio: $(fio --version)"

fio_file=$work/fio-test.bin

declare -A vqx fio_mb
names=()
for group in "${groups[@]}"; do
  read -r test read_name read_rw write_name write_rw bs engine depth <<<"$group"
  names+=("$read_name" "$write_name")
  echo "load:$(uptime | sed 's/.*load average://')"
  # Each run scores its own two slots; the other six stay 0 and are skipped.
  echo "vqx-cli --test $test ..."
  json=$("$cli" --test "$test" --size "$size" --passes "$passes" --pass-ms "$pass_ms" \
         --dir "$work" --json)
  for name in "$read_name" "$write_name"; do
    vqx[$name]=$(python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["scores"][sys.argv[1]])' \
                 "$name" <<<"$json")
  done
  echo "fio $read_name, $write_name ..."
  fio_group "$read_name" "$read_rw" "$write_name" "$write_rw" "$bs" "$engine" "$depth"
done
echo "load:$(uptime | sed 's/.*load average://')"

echo
printf '%-20s %16s %12s %8s\n' "Test" "vqx-cli (MB/s)" "fio (MB/s)" "ratio"
for name in "${names[@]}"; do
  printf '%-20s %16s %12s %8s\n' "$name" "${vqx[$name]}" "${fio_mb[$name]}" \
    "$(ratio "${vqx[$name]}" "${fio_mb[$name]}")"
done
