#!/usr/bin/env bash
# Brisquel beside python3, lua5.4, perl, bash, true and cp on the same work,
# in one round-robin run with shuffled order; prints ratios (median, min,
# max over the rounds) and whether each goal is met. Figures worth comparing
# come from a Release build:
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   ninja -C build-release brisquel
#   bench/compare.sh build-release [--rounds=N] [--passes=N] [--no-copy] ...
#
# The first argument is the build directory (default: build); the others go
# to bench/compare.py (--help lists them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[[ $# -gt 0 ]] && shift
if [[ ! -x "$build/brisquel" ]]; then
  echo "compare.sh: $build/brisquel is missing (build it first)" >&2
  exit 2
fi
# The system's interpreter runs the comparison, whatever a version manager
# puts first on PATH.
python=/usr/bin/python3
[[ -x $python ]] || python=python3
exec "$python" "$here/compare.py" --brisquel="$build/brisquel" "$@"
