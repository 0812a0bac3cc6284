# Shared set-up of the benchmark scripts; sourced, not run.
# Expects: root (the repository), size (test file size in MB), need_mb (MB of
# memory and of disk the script needs), name (used for the work folder), and
# $1 the optional folder argument of the script.
# need_cache=0 skips the memory check (a script whose files need not stay cached).
# Sets: build, cli, work (a fresh folder, removed again on exit); defines
# fio_once, fio_rate, fio_layout, fio_group and ratio, and groups, the
# shapes of the eight measurements.

build=${VQX_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
cli=$build/vqx-cli

if [[ ! -x $cli ]]; then
  echo "Building vqx-cli in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target vqx-cli -j"$(nproc)" >/dev/null
fi

if [[ -n ${1:-} ]]; then
  mkdir -p "$1"
  work=$(mktemp -d "$(cd "$1" && pwd)/$name.XXXXXX")
else
  work=$(mktemp -d "$PWD/$name.XXXXXX")
fi
# The measurements' runs stay out of the user's run history.
history_home=$(mktemp -d)
export XDG_DATA_HOME=$history_home
trap 'rm -rf "$work" "$history_home"' EXIT

avail_mem_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo)
avail_disk_mb=$(df -Pm "$work" | awk 'NR == 2 {print $4}')
echo "Folder: $work ($(df -PT "$work" | awk 'NR == 2 {print $2}'))"
echo "Test size: $size MB; memory available: $avail_mem_mb MB; disk available: $avail_disk_mb MB; needed: $need_mb MB each"
if ((${need_cache:-1})) && ((avail_mem_mb < need_mb)); then
  echo "Not enough free memory to keep the test files cached." >&2
  exit 1
fi
if ((avail_disk_mb < need_mb)); then
  echo "Not enough free disk space for the test files." >&2
  exit 1
fi

# fio_once NAME RW BS ENGINE DEPTH: the MB/s of one fio run on $fio_file. The
# I/O buffer is an anonymous mapping (--mem=mmap), the kind vqx-cli reads into
# and writes from; fio's default malloc buffer copies out of the page cache
# several times slower. FIO_DIRECT=1 bypasses the page cache (--direct=1), as
# vqx-cli --io direct does.
fio_once() {
  local rw=$2 bs=$3 engine=$4 depth=$5 extra=()
  [[ $rw == write || $rw == randwrite ]] && extra+=(--end_fsync=1)
  [[ $rw == rand* ]] && extra+=(--norandommap --randrepeat=0)
  fio --name="$1" --filename="$fio_file" --size="${size}M" --rw="$rw" --bs="$bs" \
      --ioengine="$engine" --iodepth="$depth" --direct="${FIO_DIRECT:-0}" --invalidate=0 \
      --time_based --runtime="${pass_ms}ms" --mem=mmap "${extra[@]}" \
      --output-format=json 2>/dev/null |
    python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
print("%.1f" % ((job["read"]["bw_bytes"] + job["write"]["bw_bytes"]) / 1e6))' || echo 0
}

# fio_rate NAME RW BS ENGINE DEPTH: best MB/s of $passes runs of fio_once
# after one unscored run; the runs are printed to stderr.
fio_rate() {
  local best=0 rate runs=""
  for ((i = 0; i <= passes; i++)); do
    rate=$(fio_once "$@")
    if ((i == 0)); then
      runs="(warm-up $rate)"
      continue
    fi
    runs="$runs $rate"
    best=$(awk -v a="$best" -v b="$rate" 'BEGIN {print (b > a) ? b : a}')
  done
  echo "  fio $1:$runs" >&2
  echo "$best"
}

# The eight measurements: per vqx-cli run its test, its two scores and the
# shape of the fio jobs for them.
groups=(
  "seq    SequentialRead    read     SequentialWrite    write     1M   psync    1"
  "512k   RandomRead512KB   randread RandomWrite512KB   randwrite 512k psync    1"
  "4k     RandomRead4KB     randread RandomWrite4KB     randwrite 4k   psync    1"
  "4kqd32 RandomRead4KB32QD randread RandomWrite4KB32QD randwrite 4k   io_uring 32"
)

# fio_layout: a fresh $fio_file of $size MB of random bytes, flushed to the
# drive when FIO_DIRECT=1.
fio_layout() {
  local sync=()
  ((${FIO_DIRECT:-0})) && sync=(conv=fsync)
  dd if=/dev/urandom of="$fio_file" bs=1M count="$size" "${sync[@]}" status=none
}

# fio_group READ_NAME READ_RW WRITE_NAME WRITE_RW BS ENGINE DEPTH: lays out a
# fresh $fio_file of random bytes (on the drive, not only in the cache, when
# FIO_DIRECT=1), fills fio_mb[READ_NAME] and fio_mb[WRITE_NAME], removes the file.
fio_group() {
  fio_layout
  fio_mb[$1]=$(fio_rate "$1" "$2" "$5" "$6" "$7")
  fio_mb[$3]=$(fio_rate "$3" "$4" "$5" "$6" "$7")
  rm -f "$fio_file"
}

# ratio A B: A / B with three decimals, "n/a" when B is 0.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.3f", a / b; else print "n/a"}'
}
