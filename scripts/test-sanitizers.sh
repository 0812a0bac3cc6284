#!/usr/bin/env bash
# The test suite under the sanitizers, then the fuzz targets. Any finding
# (memory error, undefined behaviour, leak, data race, fuzz failure) fails.
#   asan  every test, the window's included, under AddressSanitizer and
#         UndefinedBehaviorSanitizer, in build-asan/ (which also builds the
#         fuzz targets, so both share one configure and one set of libraries)
#   tsan  every test of the engine, platform, CLI and window layer under
#         ThreadSanitizer, in build-tsan/; the GTK front end is left out
#         (VQX_GUI=OFF): GLib and WebKit are not built for ThreadSanitizer,
#         and the threads that share state (window, worker, completions) are
#         all driven without it through the test doubles
#   fuzz  scripts/fuzz.sh on build-asan/: the kept regressions and the seeds
#         replayed, then each target fuzzed for FUZZ_SECONDS (default 30)
# Usage: scripts/test-sanitizers.sh [asan] [tsan] [fuzz]   (default: all three, in this order)
# Environment: VQX_ASAN_BUILD_DIR, VQX_TSAN_BUILD_DIR, FUZZ_SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
steps=("$@")
((${#steps[@]})) || steps=(asan tsan fuzz)

bash scripts/setup.sh --sanitizers
asan_build=${VQX_ASAN_BUILD_DIR:-build-asan}
tsan_build=${VQX_TSAN_BUILD_DIR:-build-tsan}
jobs=$(nproc)
export CC=clang-14 CXX=clang++-14
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
# Reports go to files as well as failing their process: a child whose exit
# code its test ignores (a program started by a shell script, a forked
# helper) still fails the run.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

asan_options="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
asan_options+=":check_initialization_order=1:strict_init_order=1"
ubsan_options="halt_on_error=1:print_stacktrace=1"
lsan_options="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
# In the tests, whole allocation stacks (GTK and its libraries have no frame
# pointers): a leak is then told apart by the library that made it.
asan_test_options="$asan_options:fast_unwind_on_malloc=0:log_path=$logs/report"
tsan_options="halt_on_error=1:second_deadlock_stack=1:log_path=$logs/report"
tsan_options+=":suppressions=$root/scripts/sanitizers/tsan.supp"

configure() {  # configure DIR SANITIZERS EXTRA_CMAKE_ARGS...
  local dir=$1 sanitizers=$2
  local flags="-fsanitize=$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer"
  # No vptr check: WebKitGTK's JavaScriptCore releases its shared_ptrs through
  # the program's own copy of libstdc++'s reference counting, whose vptr check
  # then finds JavaScriptCore's objects, built without type information for
  # it, "invalid" (a history window closing its page); a suppression cannot
  # reach that check.
  if [[ $sanitizers == *undefined* ]]; then flags+=" -fno-sanitize=vptr"; fi
  shift 2
  # Debug keeps the assertions; -O1 keeps the build and the tests quick.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
        -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" "$@" >/dev/null
}

# Fails when any sanitizer wrote a report, and shows them (the failed tests'
# own output holds no report: it went to the file).
check_logs() {
  if compgen -G "$logs/*" >/dev/null; then
    for f in "$logs"/*; do
      echo "=== $f"
      cat "$f"
    done
    echo "Sanitizer findings: see above." >&2
    exit 1
  fi
}

timed() {  # timed NAME COMMAND...: runs it and prints how long it took
  local start=$SECONDS
  "${@:2}"
  echo "[$1: $((SECONDS - start)) s]"
}

asan() {
  # fuzzer-no-link: coverage for the fuzz targets, inert in the tests.
  configure "$asan_build" address,undefined,fuzzer-no-link -DVQX_FUZZ=ON
  cmake --build "$asan_build" -j"$jobs"
  local status=0
  ASAN_OPTIONS=$asan_test_options UBSAN_OPTIONS=$ubsan_options:log_path=$logs/report \
    LSAN_OPTIONS=$lsan_options ctest --test-dir "$asan_build" --output-on-failure -j"$jobs" \
    --timeout 900 || status=$?
  check_logs
  return "$status"
}

tsan() {
  configure "$tsan_build" thread -DVQX_GUI=OFF
  cmake --build "$tsan_build" -j"$jobs"
  # Clang 14's ThreadSanitizer cannot map its shadow memory beside a layout
  # randomised with more than 28 bits; its tests then run without that.
  local norandom=()
  if (($(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0) > 28)); then
    norandom=(setarch "$(uname -m)" -R)
  fi
  local status=0
  TSAN_OPTIONS=$tsan_options "${norandom[@]}" \
    ctest --test-dir "$tsan_build" --output-on-failure -j"$jobs" --timeout 900 || status=$?
  check_logs
  return "$status"
}

fuzz() {
  [[ -d $asan_build/fuzz ]] || asan
  # libFuzzer reports its own findings and keeps their inputs.
  ASAN_OPTIONS=$asan_options UBSAN_OPTIONS=$ubsan_options LSAN_OPTIONS=$lsan_options \
    bash scripts/fuzz.sh "$asan_build" "${FUZZ_SECONDS:-30}"
}

for step in "${steps[@]}"; do
  case $step in
    asan | tsan | fuzz) timed "$step" "$step" ;;
    *) echo "unknown step: $step (asan, tsan, fuzz)" >&2; exit 2 ;;
  esac
done
