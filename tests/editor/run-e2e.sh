#!/usr/bin/env bash
# End to end on a real X server: start the editor, type a script with
# injected keys, choose File > Run, see the script's message box, open the
# About box. Screenshots go to the artifacts directory.
#   run-e2e.sh BRISQUEL ARTIFACTS_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
set -euo pipefail

brisquel=$(realpath "$1")
artifacts=$(realpath -m "$2")
for tool in Xvfb openbox xdotool xprop import; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
mkdir -p "$artifacts"
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Waits up to 20 s for a window whose title matches; prints its id.
wait_window() {
  local deadline=$((SECONDS + 20)) id
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "no window titled '$1' appeared" >&2
  xwininfo -root -tree | grep -v "has no name" | head -20 >&2
  return 1
}

# Waits until no visible window matches.
wait_gone() {
  local deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window '$1' did not go away" >&2
  return 1
}

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp &
pids+=($!)
read -r -t 20 number <&"$fd"
export DISPLAY=:$number
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config
export XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
openbox --sm-disable &
pids+=($!)
# Windows mapped before the window manager runs would stay unmanaged.
deadline=$((SECONDS + 20))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  if ((SECONDS >= deadline)); then echo "openbox did not start" >&2; exit 1; fi
  sleep 0.1
done

cd "$scratch"
"$brisquel" 2>"$scratch/editor.log" &
editor=$!
pids+=("$editor")
window=$(wait_window '^Brisquel - \(untitled\)$') || { cat "$scratch/editor.log" >&2; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true

# Typed into the editor, which keeps the focus.
xdotool type --delay 5 --window "$window" 'Message "typed and run" "E2E Result"'
xdotool windowactivate --sync "$window" 2>/dev/null || true
import -window root "$artifacts/editor.png"

# File > Run through the menu's access keys.
xdotool key --delay 50 alt+f r
box=$(wait_window '^E2E Result$')
import -window root "$artifacts/script-message.png"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_gone '^E2E Result$'
# The job is over: the editor is back.
wait_window '^Brisquel - \(untitled\)$' >/dev/null

# A second copy raises this one and says so, instead of opening another.
"$brisquel" 2>"$scratch/second.log"
grep -q "already open" "$scratch/second.log"

xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 alt+h a
about=$(wait_window '^About Brisquel$')
import -window root "$artifacts/about.png"
xdotool windowactivate --sync "$about" 2>/dev/null || true
xdotool key Escape
wait_gone '^About Brisquel$'

# Leaving with unsaved text asks first; No leaves without saving.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 alt+f x
prompt=$(wait_window '^Brisquel$')
import -window root "$artifacts/save-prompt.png"
xdotool windowactivate --sync "$prompt" 2>/dev/null || true
xdotool key alt+n
wait "$editor"
echo "end to end passed; screenshots in $artifacts"
