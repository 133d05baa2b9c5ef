#!/usr/bin/env bash
# Runs a test binary against a private sound server:
#   run-with-pulseaudio.sh BINARY [ARGS...]
# A PulseAudio daemon of its own, with a null sink (it plays in real time
# into nothing) and its native protocol on a socket in a temporary
# directory; PULSE_SERVER points the binary there. Works as root, as CI runs.
# Exits 77 (skipped) only when pulseaudio is not installed.
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 BINARY [ARGS...]" >&2
  exit 2
fi
binary=$1
shift

if ! command -v pulseaudio >/dev/null 2>&1; then
  echo "$0: pulseaudio is not installed; skipping" >&2
  exit 77
fi
if ! command -v pactl >/dev/null 2>&1; then
  echo "$0: 'pactl' is missing (Debian package: pulseaudio-utils);" \
    "run tools/install-deps.sh" >&2
  exit 1
fi

work=$(mktemp -d)
daemon=
cleanup() {
  local tries
  if [[ -n $daemon ]] && kill "$daemon" 2>/dev/null; then
    for ((tries = 0; tries < 100; tries++)); do
      kill -0 "$daemon" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

mkdir -p "$work/home" "$work/runtime" "$work/state"
chmod 700 "$work/runtime"
cat >"$work/server.pa" <<CONFIG
load-module module-null-sink sink_name=brisquel_test
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/native
CONFIG
export HOME=$work/home
export XDG_RUNTIME_DIR=$work/runtime
export PULSE_RUNTIME_PATH=$work/runtime
export PULSE_STATE_PATH=$work/state
export PULSE_SERVER=unix:$work/native
# The client must not start a daemon of its own when this one is not up yet.
export PULSE_CLIENTCONFIG=$work/client.conf
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --disallow-exit --log-target=stderr -F "$work/server.pa" \
  >"$work/pulseaudio.log" 2>&1 &
daemon=$!

deadline=$((SECONDS + 20))
until pactl info >/dev/null 2>&1; do
  if ! kill -0 "$daemon" 2>/dev/null || ((SECONDS >= deadline)); then
    echo "$0: pulseaudio did not come up:" >&2
    cat "$work/pulseaudio.log" >&2
    exit 1
  fi
  sleep 0.05
done

status=0
"$binary" "$@" || status=$?
if ((status != 0)); then
  echo "--- pulseaudio log" >&2
  cat "$work/pulseaudio.log" >&2
fi
exit "$status"
