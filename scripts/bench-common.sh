# Shared set-up of the benchmark scripts; sourced, not run.
# Expects: root (the repository), size (test file size in MB), need_mb (MB of
# memory and of disk the script needs), name (used for the work folder), and
# $1 the optional folder argument of the script.
# Sets: build, cli, work (a fresh folder, removed again on exit).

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
trap 'rm -rf "$work"' EXIT

avail_mem_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo)
avail_disk_mb=$(df -Pm "$work" | awk 'NR == 2 {print $4}')
echo "Folder: $work ($(df -PT "$work" | awk 'NR == 2 {print $2}'))"
echo "Test size: $size MB; memory available: $avail_mem_mb MB; disk available: $avail_disk_mb MB; needed: $need_mb MB each"
if ((avail_mem_mb < need_mb)); then
  echo "Not enough free memory to keep the test files cached." >&2
  exit 1
fi
if ((avail_disk_mb < need_mb)); then
  echo "Not enough free disk space for the test files." >&2
  exit 1
fi
