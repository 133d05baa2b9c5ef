#!/usr/bin/env bash
# Fails when clang-format (with the tree's .clang-format) would change a C++
# file git tracks, and names the files. Fix with:
#   clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "check-format: $file is not formatted" >&2
    failed=1
  fi
done < <(git ls-files '*.cc' '*.h')
if [[ $failed -ne 0 ]]; then
  exit 1
fi
echo "check-format: every C++ file is formatted"
