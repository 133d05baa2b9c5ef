#!/usr/bin/env bash
# Runs the DDE benchmark against a private session bus:
#   run-dde-bench.sh [BUILD_DIR]
# BUILD_DIR defaults to ./build and must hold a built dde_bench and
# brisquel_test_service.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
for binary in dde_bench brisquel_test_service; do
  if [[ ! -x $build/$binary ]]; then
    echo "$0: $build/$binary is not built; run" \
      "'ninja -C $build dde_bench brisquel_test_service'" >&2
    exit 1
  fi
done
if ! command -v gdbus >/dev/null 2>&1; then
  echo "$0: 'gdbus' is missing (Debian package: libglib2.0-bin)" >&2
  exit 1
fi
"$here/../tests/dbus/run-with-session-bus.sh" "$build/brisquel_test_service" \
  "$build/dde_bench"
