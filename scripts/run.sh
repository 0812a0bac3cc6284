#!/usr/bin/env bash
# Sets up, builds and starts the program: the window when a display is
# there, else the headless runner on the current folder's drive.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=$(pwd)/${VQX_BUILD_DIR:-build}
cd "$here"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$build/vqx" ]]; then
  exec "$build/vqx" "$@"
fi
exec "$build/vqx-cli" "$@"
