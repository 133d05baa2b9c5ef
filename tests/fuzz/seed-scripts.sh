#!/usr/bin/env bash
# Copies every script test into DIRECTORY as a seed for script_fuzzer, each
# named after its path (several tests share a file name).
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DIRECTORY" >&2
  exit 64
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/../scripts"
find . -name '*.bsq' -print0 | while IFS= read -r -d '' script; do
  name=${script#./}
  cp "$script" "$out/${name//\//_}"
done
