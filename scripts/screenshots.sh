#!/usr/bin/env bash
# Regenerates the README's pictures from the real programs on a virtual display, each
# placed beside a throwaway server's ValtuMySQL folder and driven as an operator would:
#   docs/window.png, docs/completion.png, docs/error.png     Project1 on Linux
#   docs/windows-window.png, docs/windows-completion.png,
#   docs/windows-error.png                                    Project1.exe under Wine,
#                                                             with Windows' frame
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows
cmake --preset dev >/dev/null
cmake --build --preset dev --target Project1
bash scripts/build-windows.sh >&2

work=$(mktemp -d)
cleanup() {
  kill "${app_pid:-}" 2>/dev/null || true
  bash scripts/virtual-display.sh stop "$work"
  bash scripts/throwaway-server.sh stop "$work"
  rm -rf "$work"
}
trap cleanup EXIT

port=$(bash scripts/throwaway-server.sh start "$work" | tail -n 1)
DISPLAY=$(bash scripts/virtual-display.sh start "$work" | tail -n 1)
export DISPLAY

window() { bash scripts/virtual-display.sh window "$1"; }

# Runs a repair in the window $1 with the port $2, as an operator at the keyboard
# would ($3: the keys that bring the focus to the port field first, which selects its
# text), and pictures the box the run ends with as $4. The keys go through the X
# server's input: Qt ignores sent (synthetic) events.
press() {
  [ -z "$3" ] || xdotool windowfocus --sync "$1" key $3
  xdotool windowfocus --sync "$1" type "$2"
  xdotool windowfocus --sync "$1" key Tab Return   # to the button, and press it
  local box
  box=$(window '^Project1$')
  sleep 0.5  # let it paint
  import $frame -window "$box" "$4"
  xdotool windowfocus --sync "$box" key Return
}

# Runs the program $2 from the server's folder and pictures its window, the box after
# a repair and the box after a refused connection, as docs/$1*.png.
shoot() {
  local prefix=$1 program=$work/$(basename "$2") form
  cp "$2" "$program"
  if [[ $program == *.exe ]]; then
    # On a Wine virtual desktop Wine draws Windows' own frame, and a window's X window
    # is the whole window with it.
    UNR_WINE_DESKTOP=1280x800 bash scripts/wine-run.sh "$program" &
    frame=
  else
    "$program" &
    frame=-frame  # the window manager's frame is a window of its own around it
  fi
  app_pid=$!
  form=$(window 'unique_no')
  sleep 0.5
  import $frame -window "$form" "docs/${prefix}window.png"
  press "$form" "$port" "" "docs/${prefix}completion.png"   # the port field has the focus at start
  press "$form" 1 shift+Tab "docs/${prefix}error.png"        # nothing listens on port 1
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
}

shoot "" build/dev/bin/Project1
shoot windows- build/windows/bin/Project1.exe
echo "screenshots: wrote docs/{,windows-}{window,completion,error}.png" >&2
