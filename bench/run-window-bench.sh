#!/usr/bin/env bash
# Runs the window benchmark on a private X server:
#   run-window-bench.sh [BUILD_DIR] [WM]
# BUILD_DIR defaults to ./build and must hold a built window_bench; WM is
# openbox (the default), icewm, fluxbox or none.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
wm=${2:-openbox}
binary=$build/window_bench
if [[ ! -x $binary ]]; then
  echo "$0: $binary is not built; run 'ninja -C $build window_bench'" >&2
  exit 1
fi
for tool in wmctrl xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$0: '$tool' is missing; run tools/install-deps.sh" >&2
    exit 1
  fi
done
artifacts=$(mktemp -d)
trap 'rm -rf "$artifacts"' EXIT
"$here/../tests/x11/run-under-xvfb.sh" "$wm" "$binary" "$artifacts"
