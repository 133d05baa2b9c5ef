#!/usr/bin/env bash
# Runs a command on a private desktop with accessibility:
#   run-with-a11y-bus.sh [--no-session-bus] COMMAND [ARGS...]
# Starts an X server (Xvfb, a free display), openbox, a session bus of its
# own and the accessibility bus (at-spi-bus-launcher, which the registry
# daemon joins when first asked). HOME, XDG_RUNTIME_DIR and the settings of
# the programs under test live in a temporary directory. With
# --no-session-bus neither bus is started, so the command must bring up the
# accessibility bus itself. Everything started here is stopped on exit.
set -euo pipefail

with_session_bus=1
if [[ ${1:-} == --no-session-bus ]]; then
  with_session_bus=0
  shift
fi
if [[ $# -lt 1 ]]; then
  echo "usage: $0 [--no-session-bus] COMMAND [ARGS...]" >&2
  exit 2
fi

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "$0: '$1' is missing (Debian package: $2); run tools/install-deps.sh" >&2
    exit 1
  fi
}
need Xvfb xvfb
need xprop x11-utils
need openbox openbox
need dbus-daemon dbus-daemon
need dbus-send dbus-bin
launcher=/usr/libexec/at-spi-bus-launcher
if [[ ! -x $launcher ]]; then
  echo "$0: $launcher is missing (Debian package: at-spi2-core)" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  local i pid tries
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || continue
    for ((tries = 0; tries < 100; tries++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.05
  done
}

mkdir -p "$work/home" "$work/runtime" "$work/config"
chmod 700 "$work/runtime"
export HOME=$work/home
export XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$work/config
# Settings in memory: no dconf service is started, nothing is kept.
export GSETTINGS_BACKEND=memory
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=($!)
if ! read -r -t 20 number <"$work/displayfd"; then
  echo "$0: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"

openbox --sm-disable >"$work/wm.log" 2>&1 &
pids+=($!)
wm_up() {
  local check
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  [[ $check == *"window id #"* ]]
}
if ! wait_until 20 wm_up; then
  echo "$0: openbox did not come up:" >&2
  cat "$work/wm.log" >&2
  exit 1
fi

if ((with_session_bus)); then
  mkfifo "$work/busfd"
  dbus-daemon --session --nofork --nopidfile --address="unix:dir=$work/runtime" \
    --print-address=4 4>"$work/busfd" >"$work/bus.log" 2>&1 &
  pids+=($!)
  if ! read -r -t 20 address <"$work/busfd"; then
    echo "$0: the session bus did not start:" >&2
    cat "$work/bus.log" >&2
    exit 1
  fi
  export DBUS_SESSION_BUS_ADDRESS=$address
  "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
  pids+=($!)
  a11y_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress
  }
  if ! wait_until 20 a11y_up; then
    echo "$0: the accessibility bus did not come up:" >&2
    cat "$work/launcher.log" >&2
    exit 1
  fi
fi

status=0
"$@" || status=$?
exit "$status"
