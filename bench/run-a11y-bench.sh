#!/usr/bin/env bash
# Runs a11y_bench on a private desktop with the accessibility bus:
#   bench/run-a11y-bench.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
binary=$build/a11y_bench
if [[ ! -x $binary ]]; then
  echo "$0: $binary is not built; run 'ninja -C $build a11y_bench a11y_test_app'" >&2
  exit 1
fi
app=()
if [[ -x $build/a11y_test_app ]]; then app=("$build/a11y_test_app"); fi
"$here/../tests/a11y/run-with-a11y-bus.sh" "$binary" "${app[@]}"
