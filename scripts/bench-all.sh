#!/usr/bin/env bash
# Each of the eight measurements of vqx-cli against the equivalent fio job, on
# the same file system and a cached test file of the same size. Prints a table;
# asserts nothing.
# Usage: scripts/bench-all.sh [FOLDER] [SIZE_MB]
#   FOLDER   where the test files go (default: a new temporary folder in the
#            current folder); removed again at the end
#   SIZE_MB  test file size (default 1024)
# Environment: VQX_BUILD_DIR (default build), PASS_MS (default 6000),
#   PASSES (default 3: vqx-cli keeps its best pass, fio the best of as many runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VQX_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
cli=$build/vqx-cli
size=${2:-1024}
pass_ms=${PASS_MS:-6000}
passes=${PASSES:-3}

command -v fio >/dev/null || bash "$root/scripts/setup.sh" --bench
if [[ ! -x $cli ]]; then
  echo "Building vqx-cli in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target vqx-cli -j"$(nproc)" >/dev/null
fi

if [[ -n ${1:-} ]]; then
  mkdir -p "$1"
  work=$(mktemp -d "$(cd "$1" && pwd)/vqx-bench-all.XXXXXX")
else
  work=$(mktemp -d "$PWD/vqx-bench-all.XXXXXX")
fi
trap 'rm -rf "$work"' EXIT

need_mb=$((size * 2 + 512))
avail_mem_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo)
avail_disk_mb=$(df -Pm "$work" | awk 'NR == 2 {print $4}')
echo "Folder: $work ($(df -PT "$work" | awk 'NR == 2 {print $2}'))"
echo "Test size: $size MB; pass: $pass_ms ms; passes: $passes; memory available: $avail_mem_mb MB; disk available: $avail_disk_mb MB; needed: $need_mb MB each"
if ((avail_mem_mb < need_mb)); then
  echo "Not enough free memory to keep both test files cached." >&2
  exit 1
fi
if ((avail_disk_mb < need_mb)); then
  echo "Not enough free disk space for the test files." >&2
  exit 1
fi
echo "fio: $(fio --version)"

# fio's file: laid out once with the same size and random fill, then cached.
fio_file=$work/fio-test.bin
dd if=/dev/urandom of="$fio_file" bs=1M count="$size" status=none
cat "$fio_file" >/dev/null

# Each run scores its own two slots; the other six stay 0 and are skipped.
declare -A vqx
for run in "seq SequentialRead SequentialWrite" "512k RandomRead512KB RandomWrite512KB" \
           "4k RandomRead4KB RandomWrite4KB" "4kqd32 RandomRead4KB32QD RandomWrite4KB32QD"; do
  read -r test read_name write_name <<<"$run"
  echo "vqx-cli --test $test ..."
  json=$("$cli" --test "$test" --size "$size" --passes "$passes" --pass-ms "$pass_ms" \
         --dir "$work" --json)
  for name in "$read_name" "$write_name"; do
    vqx[$name]=$(python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["scores"][sys.argv[1]])' \
                 "$name" <<<"$json")
  done
done

# fio_rate NAME RW BS ENGINE DEPTH: best MB/s of $passes runs. The I/O buffer is
# an anonymous mapping (--mem=mmap), the kind vqx-cli reads into and writes from;
# fio's default malloc buffer copies out of the page cache several times slower.
fio_rate() {
  local rw=$2 bs=$3 engine=$4 depth=$5 best=0 rate extra=()
  [[ $rw == write || $rw == randwrite ]] && extra+=(--end_fsync=1)
  for ((i = 0; i < passes; i++)); do
    rate=$(fio --name="$1" --filename="$fio_file" --size="${size}M" --rw="$rw" --bs="$bs" \
             --ioengine="$engine" --iodepth="$depth" --direct=0 --invalidate=0 \
             --time_based --runtime="${pass_ms}ms" --mem=mmap "${extra[@]}" \
             --output-format=json 2>/dev/null |
           python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
print("%.1f" % ((job["read"]["bw_bytes"] + job["write"]["bw_bytes"]) / 1e6))') || rate=0
    best=$(awk -v a="$best" -v b="$rate" 'BEGIN {print (b > a) ? b : a}')
  done
  echo "$best"
}

declare -A fio_mb
jobs=(
  "SequentialRead read 1M psync 1"
  "SequentialWrite write 1M psync 1"
  "RandomRead512KB randread 512k psync 1"
  "RandomWrite512KB randwrite 512k psync 1"
  "RandomRead4KB randread 4k psync 1"
  "RandomWrite4KB randwrite 4k psync 1"
  "RandomRead4KB32QD randread 4k io_uring 32"
  "RandomWrite4KB32QD randwrite 4k io_uring 32"
)
for job in "${jobs[@]}"; do
  read -r name rw bs engine depth <<<"$job"
  echo "fio $name ..."
  fio_mb[$name]=$(fio_rate "$name" "$rw" "$bs" "$engine" "$depth")
done

echo
printf '%-20s %16s %12s %8s\n' "Test" "vqx-cli (MB/s)" "fio (MB/s)" "ratio"
for job in "${jobs[@]}"; do
  read -r name _ <<<"$job"
  printf '%-20s %16s %12s %8s\n' "$name" "${vqx[$name]}" "${fio_mb[$name]}" \
    "$(awk -v a="${vqx[$name]}" -v b="${fio_mb[$name]}" 'BEGIN {if (b > 0) printf "%.3f", a / b; else print "n/a"}')"
done
