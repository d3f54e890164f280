#!/usr/bin/env bash
# Starts the real program in a real window on a headless display with a window manager, checks
# the window's outer height and that it stays off the task bar, takes a screenshot and closes
# the window as a user would.
# usage: smoke.sh <soundboard> <screenshot.png>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[[ -n ${SOUNDBOARD_HEADLESS_DISPLAY:-} ]] || exec "$root/scripts/headless-display" "$0" "$@"
exe=$1
shot=$2

${SOUNDBOARD_EMULATOR:-} "$exe" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT
id=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" | head -n1 || true)
[[ -n $id ]] || { echo "smoke: the program showed no window"; exit 1; }

# Wait for the window manager to frame the window and for the first paint.
extents=""
for _ in $(seq 100); do
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' || true)
  [[ -n $extents ]] && break
  sleep 0.1
done
[[ -n $extents ]] || { echo "smoke: the window manager reported no frame"; exit 1; }
if ! xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; then
  echo "smoke: the window would have a task-bar entry: $(xprop -id "$id" _NET_WM_STATE)"
  exit 1
fi
IFS=', ' read -r _ _ top bottom <<<"$extents"
eval "$(xdotool getwindowgeometry --shell "$id")"
height=$((HEIGHT + top + bottom))
echo "smoke: client ${WIDTH}x${HEIGHT}, frame top $top bottom $bottom, outer height $height"
[[ $WIDTH -eq 1058 ]] || { echo "smoke: width $WIDTH, expected 1058"; exit 1; }
[[ $height -eq 500 ]] || { echo "smoke: outer height $height, expected 500"; exit 1; }
[[ $HEIGHT -lt 480 ]] || { echo "smoke: client height $HEIGHT reaches 480"; exit 1; }

import -window root "$shot"
wmctrl -i -c "$id"
if ! timeout 20 tail --pid="$app" -f /dev/null; then
  echo "smoke: the program did not end after its window was closed"
  exit 1
fi
trap - EXIT
wait "$app"
[[ -s $shot ]] || { echo "smoke: no screenshot"; exit 1; }
echo "smoke: screenshot in $shot"
