#!/usr/bin/env bash
# Fails on an include that runs against the layers: base/ is used by all;
# the host interfaces (host/*.h) use only base/; the interpreter (interp/)
# uses the interfaces; the commands (commands/) use the interpreter; each
# backend (host/<family>/) uses only base/ and the interfaces (the built-in
# desktop also the D-Bus family's bus calls, which its made-up services
# answer); the front ends (shell/) put them together. Libraries of the
# platform are included only by the backend that wraps them. Tests,
# benchmarks and tools may include anything. The links in CMakeLists.txt
# state the same order.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]=""
  [host]="base"
  [interp]="host base"
  [commands]="interp host base"
  [sim]="host base dbus"
  [posix]="host base"
  [terminal]="host base"
  [sound]="host base"
  [dbus]="host base"
  [net]="host base"
  [x11]="host base"
  [a11y]="host base"
  [qt]="host base"
  [console]="commands interp host base sim posix terminal sound dbus net x11 a11y"
  [editor]="console commands interp host base sim posix terminal sound dbus net x11 a11y qt"
  [main]="console editor commands interp host base sim posix terminal sound dbus net x11 a11y qt"
)
# Platform headers and the layers that may include them.
declare -A platform=(
  ["X11/"]="x11"
  ["Q"]="qt editor"
  ["gio/"]="dbus net sim a11y"
  ["glib"]="dbus net sim a11y"
  ["atspi/"]="a11y"
  ["canberra"]="sound"
)

layer_of() {
  case $1 in
    base/*) echo base ;;
    host/*/*) local rest=${1#host/}; echo "${rest%%/*}" ;;
    host/*) echo host ;;
    interp/*) echo interp ;;
    commands/*) echo commands ;;
    shell/console/*) echo console ;;
    shell/editor/*) echo editor ;;
    shell/*) echo main ;;
    *) echo "${1%%/*}" ;;
  esac
}

violations=0
while IFS= read -r file; do
  from=$(layer_of "$file")
  if [[ -z ${allowed[$from]+set} ]]; then
    echo "$file: in no layer; add its folder to tools/check-layers.sh" >&2
    violations=$((violations + 1))
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    if [[ $text =~ ^#include\ \"([^\"]+)\" ]]; then
      to=$(layer_of "${BASH_REMATCH[1]}")
      [[ $to == "$from" ]] && continue
      [[ " ${allowed[$from]} " == *" $to "* ]] && continue
      echo "$file:$number: $from includes ${BASH_REMATCH[1]} ($to)" >&2
      violations=$((violations + 1))
    elif [[ $text =~ ^#include\ \<([^\>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      for prefix in "${!platform[@]}"; do
        if [[ $prefix == Q ]]; then
          [[ $header =~ ^Q[A-Z] ]] || continue
        else
          [[ $header == "$prefix"* ]] || continue
        fi
        if [[ " ${platform[$prefix]} " != *" $from "* ]]; then
          echo "$file:$number: $from includes <$header>, which only" \
               "${platform[$prefix]} may" >&2
          violations=$((violations + 1))
        fi
      done
    fi
  done < <(grep -n '^#include' "$file" || true)
done < <(find base host interp commands shell -name '*.cc' -o -name '*.h' |
           grep -v '_test\.cc$' | sort)

if (( violations > 0 )); then
  echo "check-layers: $violations include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include runs with the layers"
