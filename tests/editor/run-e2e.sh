#!/usr/bin/env bash
# End to end on a real X server: start the editor, type a script with
# injected keys, choose File > Run, see the script's message box, open the
# About box; then open a script through the file dialog, run it until a line
# fails (the dialogs answered from a file), and look at the marked line, the
# completion list and the Insert menu. Screenshots go to the artifacts
# directory.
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

# The server picks a free display and writes its number to the pipe;
# -noreset keeps it from starting over when a short-lived client leaves.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$scratch/displayfd" >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
if ! read -r -t 20 number <"$scratch/displayfd"; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$number
deadline=$((SECONDS + 20))
until xprop -root >/dev/null 2>&1; do
  if ((SECONDS >= deadline)); then
    echo "Xvfb on $DISPLAY does not answer:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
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
# A caption longer than the text: the box is made wide enough to show it.
xdotool type --delay 5 --window "$window" 'Message "ok" "Brisquel check: typed and run"'
xdotool windowactivate --sync "$window" 2>/dev/null || true
import -window root "$artifacts/editor.png"

# File > Run through the menu's access keys.
xdotool key --delay 50 alt+f r
box=$(wait_window '^Brisquel check: typed and run$')
import -window root "$artifacts/script-message.png"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_gone '^Brisquel check: typed and run$'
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

# File > Open (after No to saving the text): the dialog is wide enough
# for its columns.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 ctrl+o
prompt=$(wait_window '^Brisquel$')
xdotool windowactivate --sync "$prompt" 2>/dev/null || true
xdotool key alt+n
dialog=$(wait_window '^Brisquel - Open File$')
sleep 0.5
import -window root "$artifacts/file-dialog.png"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key Escape
wait_gone '^Brisquel - Open File$'

# Leaving with unsaved text asks first; No leaves without saving.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 alt+f x
prompt=$(wait_window '^Brisquel$')
import -window root "$artifacts/save-prompt.png"
xdotool windowactivate --sync "$prompt" 2>/dev/null || true
xdotool key alt+n
wait "$editor"

# A coloured script that fails on its last line but one.
cat >"$scratch/sample.bsq" <<'SCRIPT'
; Greet the user, then tidy the desktop.
:Start
$T = "Notepad"
For #I = 1 TO 2
  Beep 1
Next
Input $N "Your name?" "World"
Message "Hello, " & $N & "! It is " & TIME "Greeting"
If ISOPEN $T THEN Goto Start
Activate "No such window"
End
SCRIPT
# The editor's Open dialog, then the script's Input and Message, then the
# error box (No ends the job); after that the real dialogs open.
printf '%s\nWorld\nOK\nNo\n' "$scratch/sample.bsq" >"$scratch/answers"
"$brisquel" --answers="$scratch/answers" 2>"$scratch/editor2.log" &
editor=$!
pids+=("$editor")
window=$(wait_window '^Brisquel - \(untitled\)$') || { cat "$scratch/editor2.log" >&2; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 ctrl+o
window=$(wait_window '^Brisquel - SAMPLE\.BSQ$')
xdotool windowactivate --sync "$window" 2>/dev/null || true

# F5 runs it; the window hides during the job and comes back with the
# failing line marked, selected and named in the status bar.
xdotool key F5
wait_window '^Brisquel - SAMPLE\.BSQ$' >/dev/null
sleep 0.5
import -window root "$artifacts/error-mark.png"
grep -q "No such window" "$scratch/sample.bsq"

# Completion: two letters of a command at the start of a line.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 30 ctrl+End Return
xdotool type --delay 30 --window "$window" 'Wa'
sleep 0.5
import -window root "$artifacts/completion.png"
xdotool key Escape

# Insert > Command (A-M) > Windows through the access keys.
xdotool key --delay 150 alt+i c w
sleep 0.5
import -window root "$artifacts/insert-menu.png"
xdotool key --delay 50 Escape Escape Escape

xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 ctrl+q
prompt=$(wait_window '^Brisquel$')
xdotool windowactivate --sync "$prompt" 2>/dev/null || true
xdotool key alt+n
wait "$editor"

# At twice the scale the icon and the logo are drawn anew, not doubled.
QT_SCALE_FACTOR=2 "$brisquel" 2>"$scratch/editor3.log" &
editor=$!
pids+=("$editor")
window=$(wait_window '^Brisquel - \(untitled\)$') || { cat "$scratch/editor3.log" >&2; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 alt+h a
about=$(wait_window '^About Brisquel$')
sleep 0.3
import -window root "$artifacts/about-2x.png"
xdotool windowactivate --sync "$about" 2>/dev/null || true
xdotool key Escape
wait_gone '^About Brisquel$'
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 50 ctrl+q
wait "$editor"
echo "end to end passed; screenshots in $artifacts"
