#!/usr/bin/env bash
# Inside the test's D-Bus session: start the display server and the
# accessibility bus, then run the given command with the display set.
# VQX_E2E_WINDOWING picks the display server: x11 (default), an Xvfb; or
# wayland, weston's headless back end (VQX_E2E_SCALE its output's scale,
# default 1) with its runtime folder in a temporary folder of its own.
# Everything started here is stopped by its process id when the command ends.
set -uo pipefail
pids=()
runtime=""
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [[ -n "$runtime" ]] && rm -rf "$runtime"
}
trap stop_all EXIT

start_xvfb() {
  local display_file display=""
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  pids+=($!)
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
}

start_weston() {
  # A runtime folder of its own (Wayland wants it private), holding the
  # compositor's socket, its log and its configuration: no panel, so that the
  # whole output is the desktop, a plain background, and no screen lock.
  runtime=$(mktemp -d /tmp/vqx-wayland-XXXXXX)
  chmod 700 "$runtime"
  cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff3c4048
locking=false
INI
  # --use-pixman: the headless back end draws nothing otherwise, and the
  # screenshots need pixels; --debug offers the screenshooter and the scene
  # graph (where the compositor put each window) to the test's tools.
  XDG_RUNTIME_DIR=$runtime weston --config="$runtime/weston.ini" --backend=headless-backend.so \
    --use-pixman --socket=vqx-e2e --width=1024 --height=768 --scale="${VQX_E2E_SCALE:-1}" \
    --debug --log="$runtime/weston.log" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [[ -S "$runtime/vqx-e2e" ]] && break
    if ! kill -0 "${pids[-1]}" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [[ ! -S "$runtime/vqx-e2e" ]]; then
    echo "weston did not start; its log:"
    cat "$runtime/weston.log" 2>/dev/null
    exit 1
  fi
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=vqx-e2e GDK_BACKEND=wayland
  unset DISPLAY
}

case ${VQX_E2E_WINDOWING:-x11} in
  x11) start_xvfb ;;
  wayland) start_weston ;;
  *) echo "unknown windowing system ${VQX_E2E_WINDOWING}"; exit 2 ;;
esac
export NO_AT_BRIDGE=0 GTK_A11Y=atk
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
"$@"
