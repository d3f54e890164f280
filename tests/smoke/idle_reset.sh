#!/usr/bin/env bash
# The reset after a visitor in the real program: started on a headless display with a station's
# settings file asking for an idle reset after 2 s, the window is caught at start; a visitor
# then turns the volume wheel down a step and plays a category, and leaves. Once the sound has ended
# and the wait has run out, the window must look exactly as it did at start.
# usage: idle_reset.sh <soundboard>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[[ -n ${SOUNDBOARD_HEADLESS_DISPLAY:-} ]] || exec "$root/scripts/headless-display" "$0" "$@"
exe=$1
# shellcheck source=station_home.sh
source "$(dirname "$0")/station_home.sh"

# Client coordinates of category button 0 and the volume wheel in the file view.
category_x=$((744 + 49 / 2)) category_y=$((8 + 41 / 2))
wheel_x=679 wheel_y=316

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; kill ${app:-} 2>/dev/null || true' EXIT
station_home "$tmp" Tone
printf 'idle-reset=2\n' >>"$XDG_CONFIG_HOME/soundboard/soundboard.conf"
sox -q -n -r 44100 -c 1 -b 16 "$tmp/library/Switch_1/tone.wav" synth 0.5 sine 440 vol 0.5

focused_window "$exe" "$tmp/console" reset
read -r width height < <(xdotool getdisplaygeometry)
park_pointer() { xdotool mousemove $((width - 1)) $((height - 1)); }
shot() { import -window "$id" "$1" 2>/dev/null; }
# The same picture twice running: the window is settled (captions read, first paints done).
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1 || true) == 0 ]]; }
settled() {
  local picture=$1 i
  shot "$picture"
  for i in $(seq 100); do
    sleep 0.2
    shot "$tmp/again.png"
    if same "$picture" "$tmp/again.png"; then return 0; fi
    cp "$tmp/again.png" "$picture"
  done
  return 1
}

park_pointer
settled "$tmp/start.png" || { echo "reset: the window never settled at start"; exit 1; }

ax=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { print $NF }')
ay=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ { print $NF }')
xdotool mousemove $((ax + wheel_x)) $((ay + wheel_y)) click 5
xdotool mousemove $((ax + category_x)) $((ay + category_y)) click 1
park_pointer
# The window shows the visit once the program has taken it in (slowly under an emulator).
visited=no
for _ in $(seq 100); do
  shot "$tmp/visited.png"
  if ! same "$tmp/start.png" "$tmp/visited.png"; then visited=yes; break; fi
  sleep 0.1
done
[[ $visited == yes ]] || { echo "reset: the visit changed nothing on the window"; exit 1; }

# The sound ends after 0.5 s and the wait is 2 s: the reset comes within a few seconds.
reset=no
for _ in $(seq 150); do
  sleep 0.2
  shot "$tmp/after.png"
  if same "$tmp/start.png" "$tmp/after.png"; then reset=yes; break; fi
done
wmctrl -i -c "$id"
timeout 20 tail --pid="$app" -f /dev/null || kill "$app"
wait "$app" || true
app=""
if [[ $reset != yes ]]; then
  echo "reset: 30 s after the visit the window still differs from its start:"
  compare -metric AE "$tmp/start.png" "$tmp/after.png" null: 2>&1 || true
  echo
  keep=${SOUNDBOARD_RESET_PICTURES:-}
  if [[ -n $keep ]]; then cp "$tmp/start.png" "$keep-start.png"; cp "$tmp/after.png" "$keep-after.png"; fi
  cat "$tmp/console"
  exit 1
fi
grep -q 'idle-reset' "$tmp/console" || { echo "reset: no idle-reset line in the record"; cat "$tmp/console"; exit 1; }
echo "reset: the window after the visit equals the window at start"
