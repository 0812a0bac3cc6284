#!/usr/bin/env bash
# Runs an end-to-end test of the window: its own display server (Xvfb, or
# weston's headless Wayland compositor), its own D-Bus session with the
# accessibility bus, and, as root, its own mount namespace in which a small
# tmpfs becomes a drive of its own.
# Usage: run_e2e.sh VQX_EXECUTABLE [SCREENSHOT_DIR [SCRIPT [x11|wayland [SCALE]]]]
# SCRIPT is a Python file in this folder (default window_e2e.py); it may
# import window_e2e for the shared helpers. SCALE is the Wayland output's scale.
set -euo pipefail
vqx=$1
shots=${2:-}
script=${3:-window_e2e.py}
windowing=${4:-x11}
scale=${5:-1}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

case $windowing in
  x11) tools=(Xvfb xdotool import) ;;
  wayland) tools=(weston weston-screenshooter weston-debug convert) ;;
  *) echo "unknown windowing system $windowing (x11 or wayland)"; exit 2 ;;
esac
for tool in "${tools[@]}" dbus-run-session /usr/libexec/at-spi-bus-launcher "$python"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: python3-pyatspi is not installed"
  exit 77
fi

work=$(mktemp -d /tmp/vqx-e2e-XXXXXX)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

inner=("$python" "$here/$script" --vqx "$vqx" --work "$work")
[[ -n "$shots" ]] && inner+=(--screenshots "$shots")

# A private mount namespace lets the test mount a tmpfs that no other process
# sees and that vanishes with the test.
ns=()
if [[ $(id -u) -eq 0 ]] && unshare --mount --propagation private true 2>/dev/null; then
  ns=(unshare --mount --propagation private)
fi

VQX_E2E_WINDOWING=$windowing VQX_E2E_SCALE=$scale \
  "${ns[@]}" dbus-run-session -- bash "$here/session.sh" "${inner[@]}"
