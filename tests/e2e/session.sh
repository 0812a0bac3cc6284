#!/usr/bin/env bash
# Inside the test's D-Bus session: start Xvfb and the accessibility bus, then
# run the given command with DISPLAY set. Everything started here is stopped
# by its process id when the command ends.
set -uo pipefail
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap stop_all EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
  # The number is complete once its line feed is there.
  if [[ $(wc -l <"$display_file") -ge 1 ]]; then
    display=$(tr -dc '0-9' <"$display_file")
    break
  fi
  sleep 0.1
done
rm -f "$display_file"
if [[ -z "$display" ]]; then
  echo "Xvfb did not start"
  exit 1
fi
export DISPLAY=":$display"
export NO_AT_BRIDGE=0 GTK_A11Y=atk
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
"$@"
