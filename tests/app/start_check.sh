#!/usr/bin/env bash
# Starts copies of the real vqx under a private X server and D-Bus session
# and checks them through the accessibility tree (start_check.py).
# Usage: start_check.sh VQX_EXECUTABLE [SCREENSHOT_PNG]
set -euo pipefail
vqx=$1
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
for tool in Xvfb dbus-run-session xdotool import /usr/libexec/at-spi-bus-launcher "$python"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

work=$(mktemp -d /tmp/vqx-start-XXXXXX)
trap 'rm -rf "$work"' EXIT
args=("$python" "$here/start_check.py" --vqx "$vqx" --work "$work")
[[ -n "$shot" ]] && args+=(--screenshot "$shot")

dbus-run-session -- bash -c '
  set -uo pipefail
  pids=()
  trap "for p in \${pids[@]}; do kill \$p 2>/dev/null; done; wait 2>/dev/null" EXIT
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ $(wc -l <"$fd_file") -ge 1 ]] && break; sleep 0.1; done
  display=$(tr -dc 0-9 <"$fd_file"); rm -f "$fd_file"
  [[ -n "$display" ]] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$display NO_AT_BRIDGE=0 GTK_A11Y=atk
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  pids+=($!)
  "$@"
' start_check "${args[@]}"
