#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DVQX_FUZZ=ON (see
# scripts/test-sanitizers.sh): first the inputs kept in fuzz/regressions/<name>/
# and the seeds in fuzz/corpus/<name>/, each once, then SECONDS of fuzzing from
# the seeds. A crash, a leak, a timeout or running out of memory fails; the
# input is then copied into fuzz/regressions/<name>/ (check it in with the fix)
# and printed in base64 for when the working tree is thrown away.
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS]   (default 30)
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-30}
work=$(mktemp -d)
# The targets' own scratch files (the INI target writes a file per input):
# on tmpfs when there is one, and gone with this run even when a target dies.
scratch=$(mktemp -d -p /dev/shm vqx-fuzz.XXXXXX 2>/dev/null || mktemp -d)
export TMPDIR=$scratch
trap 'rm -rf "$work" "$scratch"' EXIT
# A fuzz input that takes longer than this is a hang.
per_input_timeout=10
failed=()

for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  exe=$build/fuzz/fuzz_$name
  [[ -x $exe ]] || { echo "fuzz: $exe is missing (built with -DVQX_FUZZ=ON?)" >&2; exit 1; }
  seeds=fuzz/corpus/$name
  regressions=fuzz/regressions/$name
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  inputs=()
  for dir in "$regressions" "$seeds"; do
    [[ -d $dir ]] && inputs+=("$dir"/*)
  done
  args=(-timeout=$per_input_timeout -rss_limit_mb=2048 -artifact_prefix="$work/$name/artifacts/")
  status=0
  if ((${#inputs[@]})); then
    echo "fuzz $name: replaying ${#inputs[@]} kept inputs"
    "$exe" "${args[@]}" "${inputs[@]}" >"$work/$name/replay.log" 2>&1 || status=$?
  fi
  if ((status == 0)); then
    echo "fuzz $name: ${seconds} s"
    extra=()
    [[ -d $seeds ]] && extra+=("$seeds")
    "$exe" "${args[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$work/$name/corpus" "${extra[@]}" >"$work/$name/fuzz.log" 2>&1 || status=$?
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$work/$name/fuzz.log" |
      sed "s/^/  /" || true
  fi
  if ((status != 0)); then
    cat "$work/$name/"*.log | tail -n 60
    mkdir -p "$regressions"
    for artifact in "$work/$name/artifacts/"*; do
      [[ -f $artifact ]] || continue
      kept=$regressions/$(basename "$artifact")
      cp "$artifact" "$kept"
      echo "fuzz $name: failing input kept as $kept (base64: $(base64 -w0 "$artifact"))"
    done
    failed+=("$name")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all targets clean"
