#!/bin/sh
# The generated man page must be clean roff (not one warning from groff at
# its strictest) and its NAME line readable by mandb's whatis parser.
page=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "groff is missing"
  exit 77
fi
warnings=$(groff -k -man -ww -z -Tutf8 "$page" 2>&1) || {
  echo "$warnings"
  exit 1
}
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
if command -v lexgrog >/dev/null 2>&1; then
  lexgrog "$page" || exit 1
fi
