#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, and runs every test.
# Tests that need a display start their own Xvfb and D-Bus session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=${VQX_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
