#!/usr/bin/env bash
# Runs a command under Wayland: weston's headless compositor, which offers no
# seat (no keyboard, no pointer, no clipboard), with its runtime folder in a
# temporary folder of its own, and a private D-Bus session.
# Usage: with_weston.sh COMMAND [ARGS...]; 77 (a skip) without weston.
set -euo pipefail
if ! command -v weston >/dev/null 2>&1; then
  echo "SKIP: weston is not installed"
  exit 77
fi
runtime=$(mktemp -d /tmp/vqx-wayland-XXXXXX)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --no-config --backend=headless-backend.so --use-pixman \
  --socket=vqx-test --width=1280 --height=1024 --idle-time=0 --log="$runtime/weston.log" \
  >/dev/null 2>&1 &
weston=$!
cleanup() {
  kill "$weston" 2>/dev/null || true
  wait "$weston" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

for _ in $(seq 200); do
  [[ -S "$runtime/vqx-test" ]] && break
  kill -0 "$weston" 2>/dev/null || break
  sleep 0.05
done
if [[ ! -S "$runtime/vqx-test" ]]; then
  echo "weston did not start:" >&2
  cat "$runtime/weston.log" >&2 || true
  exit 1
fi

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=vqx-test GDK_BACKEND=wayland
unset DISPLAY
export NO_AT_BRIDGE=1
dbus-run-session -- "$@"
