#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb (it picks a free display
# number itself) and a private D-Bus session. Usage: with_xvfb.sh COMMAND [ARGS...]
set -euo pipefail

fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$fdfile"
}
trap cleanup EXIT

for _ in $(seq 200); do
  [[ -s "$fdfile" ]] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=$(tr -dc '0-9' <"$fdfile")
[[ -n "$display" ]] || { echo "Xvfb reported no display" >&2; exit 1; }

export DISPLAY=":$display"
export NO_AT_BRIDGE=1
# Xvfb has no GPU: WebKit draws in software.
export LIBGL_ALWAYS_SOFTWARE=1
export WEBKIT_DISABLE_COMPOSITING_MODE=1
dbus-run-session -- "$@"
