#!/usr/bin/env bash
# Runs the typing benchmark on a private X server with openbox:
#   run-typing-bench.sh [BUILD_DIR]
# BUILD_DIR defaults to ./build and must hold a built typing_bench.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
binary=$build/typing_bench
if [[ ! -x $binary ]]; then
  echo "$0: $binary is not built; run 'ninja -C $build typing_bench'" >&2
  exit 1
fi
for tool in xterm openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$0: '$tool' is missing; run tools/install-deps.sh" >&2
    exit 1
  fi
done
artifacts=$(mktemp -d)
trap 'rm -rf "$artifacts"' EXIT
"$here/../tests/x11/run-under-xvfb.sh" openbox "$binary" "$artifacts"
