#!/usr/bin/env bash
# Starts the real program in a real window under Xvfb with a window manager, checks the
# window's outer height and that it stays off the task bar, takes a screenshot and closes the
# window as a user would.
# usage: smoke.sh <soundboard> <screenshot.png>
set -euo pipefail
exe=$1
shot=$2
title="wavFile.Wave.FileName"
# shellcheck source=window_manager.sh
source "$(dirname "$0")/window_manager.sh"

inner() {
  trap 'kill "${wm:-}" 2>/dev/null || true' EXIT
  start_window_manager

  "$exe" &
  local app=$!
  local id
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n1)
  [[ -n $id ]] || { echo "smoke: no window titled $title"; return 1; }

  # Wait for the window manager to frame the window and for the first paint.
  local extents="" height
  for _ in $(seq 100); do
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' || true)
    [[ -n $extents ]] && break
    sleep 0.1
  done
  [[ -n $extents ]] || { echo "smoke: the window manager reported no frame"; return 1; }
  if ! xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; then
    echo "smoke: the window would have a task-bar entry: $(xprop -id "$id" _NET_WM_STATE)"
    return 1
  fi
  IFS=', ' read -r left right top bottom <<<"$extents"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  height=$((HEIGHT + top + bottom))
  echo "smoke: client ${WIDTH}x${HEIGHT}, frame top $top bottom $bottom, outer height $height"
  [[ $WIDTH -eq 1058 ]] || { echo "smoke: width $WIDTH, expected 1058"; return 1; }
  [[ $height -eq 500 ]] || { echo "smoke: outer height $height, expected 500"; return 1; }
  [[ $HEIGHT -lt 480 ]] || { echo "smoke: client height $HEIGHT reaches 480"; return 1; }

  import -window root "$shot"
  wmctrl -c "$title"
  if ! timeout 20 tail --pid="$app" -f /dev/null; then
    echo "smoke: the program did not end after its window was closed"
    kill "$app"
    return 1
  fi
  wait "$app"
}

if [[ -n ${SMOKE_UNDER_XVFB:-} ]]; then
  inner
  exit
fi
SMOKE_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
[[ -s $shot ]] || { echo "smoke: no screenshot"; exit 1; }
echo "smoke: screenshot in $shot"
