#!/usr/bin/env bash
# Runs a test binary against private message buses of its own:
#   run-with-session-bus.sh TEST_SERVICE BINARY [ARGS...]
# Two dbus-daemons listen on sockets in a temporary directory: one stands
# for the session bus (DBUS_SESSION_BUS_ADDRESS) and can start TEST_SERVICE
# as org.brisquel.Test when it is first called; the other stands for the
# system bus (DBUS_SYSTEM_BUS_ADDRESS) and starts nothing. The user's own
# buses are never used. Exits 77 (skipped) only when dbus-daemon is not
# installed.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 TEST_SERVICE BINARY [ARGS...]" >&2
  exit 2
fi
service=$1
binary=$2
shift 2

if ! command -v dbus-daemon >/dev/null 2>&1; then
  echo "$0: dbus-daemon is not installed; skipping" >&2
  exit 77
fi

work=$(mktemp -d)
daemons=()
cleanup() {
  local pid tries
  for pid in "${daemons[@]}"; do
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

# A bus named NAME, listening in $work/NAME, starting services from
# $work/NAME.services; its address ends up in $work/NAME.address.
start_bus() {
  local name=$1
  mkdir -p "$work/$name" "$work/$name.services"
  cat >"$work/$name.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/$name</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/$name.services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
  dbus-daemon --config-file="$work/$name.conf" --nofork \
    --print-address=3 3>"$work/$name.address" 2>>"$work/$name.log" &
  daemons+=($!)
}

start_bus session
start_bus system
cat >"$work/session.services/org.brisquel.Test.service" <<SERVICE
[D-BUS Service]
Name=org.brisquel.Test
Exec=$service
SERVICE

deadline=$((SECONDS + 20))
for name in session system; do
  until [[ -s $work/$name.address ]]; do
    if ((SECONDS >= deadline)); then
      echo "$0: the $name bus did not come up:" >&2
      cat "$work/$name.log" >&2
      exit 1
    fi
    sleep 0.05
  done
done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/session.address")
DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/system.address")
export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS

status=0
"$binary" "$@" || status=$?
if ((status != 0)); then
  for name in session system; do
    echo "--- $name bus log" >&2
    grep -v 'Failed to set fd limit' "$work/$name.log" >&2 || true
  done
fi
exit "$status"
