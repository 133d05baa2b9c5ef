#!/usr/bin/env bash
# A job on a display whose X server goes away ends with a message and
# status 1, not with the X library's own report:
#   lost-server.sh BRISQUEL_BINARY
set -euo pipefail

binary=$1
command -v Xvfb >/dev/null || { echo "$0: Xvfb is missing (run tools/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
server=
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
server=$!
if ! read -r -t 20 number <"$work/displayfd"; then
  echo "$0: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

printf ':Again\nWait 1\nGoto Again\n' >"$work/LOOP.BSQ"
status=0
DISPLAY=":$number" XDG_RUNTIME_DIR="$work" HOME="$work" \
  "$binary" --answers=/dev/null "$work/LOOP.BSQ" 2>"$work/err" &
job=$!
sleep 2
kill "$server"
wait "$server" 2>/dev/null || true
wait "$job" || status=$?

expected="brisquel: the connection to the X server was lost; the job ends."
if [[ $status -ne 1 ]] || ! grep -qxF "$expected" "$work/err"; then
  echo "$0: expected status 1 and '$expected'; got status $status and:" >&2
  cat "$work/err" >&2
  exit 1
fi
echo "lost server: status 1 with the message, as expected"
