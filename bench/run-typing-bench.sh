#!/usr/bin/env bash
# Runs the typing benchmark on a private X server with openbox:
#   run-typing-bench.sh [BUILD_DIR] [RUNS]
# BUILD_DIR defaults to ./build and must hold a built typing_bench; RUNS
# (default 100) is how many runs of each text SENDKEYS makes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-100}
binary=$build/typing_bench
if [[ ! -x $binary ]]; then
  echo "$0: $binary is not built; run 'ninja -C $build typing_bench'" >&2
  exit 1
fi
for tool in xterm openbox xdotool setxkbmap; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$0: '$tool' is missing; run tools/install-deps.sh" >&2
    exit 1
  fi
done
artifacts=$(mktemp -d)
trap 'rm -rf "$artifacts"' EXIT
# The server and its window manager are fresh each time; the wrapper waits
# until the window manager maps windows before the benchmark starts.
"$here/../tests/x11/run-under-xvfb.sh" openbox "$binary" "$artifacts" "$runs"
