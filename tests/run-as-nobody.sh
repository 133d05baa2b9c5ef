#!/usr/bin/env bash
# Runs tests of a GoogleTest binary as the unprivileged user "nobody", for
# the tests that root cannot run: permissions do not bind root, so those
# tests skip themselves when they see it. The binary is copied into a fresh
# directory that nobody owns, so that nothing depends on who may read the
# build tree, and runs with a plain environment.
#
#   run-as-nobody.sh BINARY FILTER TEST...
#
# FILTER is the --gtest_filter to run; each TEST named after it must pass,
# not skip. Exits 77 (skipped) when not run as root: then the tests have run
# as this user already.
set -euo pipefail

binary=$1
filter=$2
shift 2

if [[ $(id -u) -ne 0 ]]; then
  echo "not root: the tests already run as an unprivileged user"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/tests"
mkdir "$work/home" "$work/tmp"
env_vars=(PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp"
          LC_ALL=C.UTF-8 TZ=UTC)
# The sanitizer build's settings come along; a suppressions file is copied
# in, since nobody may not be able to read it where it is.
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  value=${!name-}
  [[ -z $value ]] && continue
  if [[ $name == LSAN_OPTIONS && $value =~ suppressions=([^:]*) ]]; then
    cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
    value=${value//${BASH_REMATCH[1]}/$work/lsan.supp}
  fi
  env_vars+=("$name=$value")
done
chown -R nobody:nogroup "$work"

status=0
(cd "$work" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
   env -i "${env_vars[@]}" ./tests --gtest_filter="$filter") \
  >"$work/output" 2>&1 || status=$?
cat "$work/output"
if [[ $status -ne 0 ]]; then
  exit "$status"
fi
for test in "$@"; do
  if ! grep -qF "[       OK ] $test " "$work/output"; then
    echo "run-as-nobody: $test did not pass as nobody" >&2
    exit 1
  fi
done
