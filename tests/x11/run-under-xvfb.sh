#!/usr/bin/env bash
# Runs the X11 test binary on a private X server:
#   run-under-xvfb.sh WM BINARY [ARTIFACT_DIR] [GTEST_ARGS...]
# WM is openbox, icewm, fluxbox or none. Everything started here is stopped
# on exit. The tests learn the window manager from BRISQUEL_X11_WM and keep
# screenshots in BRISQUEL_X11_ARTIFACTS.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 WM BINARY [ARTIFACT_DIR] [GTEST_ARGS...]" >&2
  exit 2
fi
wm=$1
binary=$2
artifacts=${3:-$PWD/x11-artifacts}
shift $(( $# >= 3 ? 3 : 2 ))

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "$0: '$1' is missing (Debian package: $2); run tools/install-deps.sh" >&2
    exit 1
  fi
}
need Xvfb xvfb
need xprop x11-utils
need xmessage x11-utils
if [[ $wm != none ]]; then need "$wm" "$wm"; fi

work=$(mktemp -d)
pids=()
# Stops what was started, newest first (the window manager before its
# server); whatever does not end on TERM within a few seconds is killed.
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

# Waits up to $1 seconds for the command after it to succeed.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.05
  done
}

# The server picks a free display and writes its number to the pipe.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=($!)
if ! read -r -t 20 number <"$work/displayfd"; then
  echo "$0: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"

wm_up() {
  local check
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  [[ $check == *"window id #"* ]]
}
case $wm in
  none) ;;
  openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & pids+=($!) ;;
  icewm) icewm >"$work/wm.log" 2>&1 & pids+=($!) ;;
  fluxbox)
    # Its own configuration in a home of its own: nothing is written to the
    # user's, and no wallpaper setter complains in a window of its own.
    mkdir -p "$work/fluxbox/.fluxbox"
    echo "background: none" >"$work/fluxbox/.fluxbox/overlay"
    echo "session.styleOverlay: $work/fluxbox/.fluxbox/overlay" \
      >"$work/fluxbox/.fluxbox/init"
    HOME="$work/fluxbox" fluxbox -rc "$work/fluxbox/.fluxbox/init" \
      -no-slit -no-toolbar >"$work/wm.log" 2>&1 &
    pids+=($!)
    ;;
  *) echo "$0: unknown window manager '$wm'" >&2; exit 2 ;;
esac
# A window manager names itself on the root a moment before it takes the
# windows that are mapped: only a window it has taken shows it is ready.
wm_manages() {
  local probe="brisquel-wm-probe-$$" pid status=1
  xmessage -name "$probe" -title "$probe" ready >/dev/null 2>&1 &
  pid=$!
  if wait_until 3 probe_managed "$probe"; then status=0; fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return "$status"
}
probe_managed() {
  [[ $(xprop -name "$1" WM_STATE 2>/dev/null) == *"Normal"* ]]
}
if [[ $wm != none ]] && ! { wait_until 20 wm_up && wait_until 30 wm_manages; }; then
  echo "$0: $wm did not come up:" >&2
  cat "$work/wm.log" >&2
  exit 1
fi
# A window manager that has just put up its check window may still be
# starting and drop a window mapped then (openbox does): it is ready once it
# has mapped a window of ours.
wm_maps() {
  local out="$work/xev.out" pid i mapped=1
  : >"$out"
  xev -event structure -geometry 16x16+0+0 -name brisquel-wm-probe \
    >"$out" 2>/dev/null &
  pid=$!
  for ((i = 0; i < 40; i++)); do
    if grep -q MapNotify "$out"; then mapped=0; break; fi
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return "$mapped"
}
if [[ $wm != none ]] && ! wait_until 30 wm_maps; then
  echo "$0: $wm does not map windows:" >&2
  cat "$work/wm.log" >&2
  exit 1
fi

mkdir -p "$artifacts"
export BRISQUEL_X11_WM=$wm
export BRISQUEL_X11_ARTIFACTS=$artifacts
status=0
"$binary" "$@" || status=$?
exit "$status"
