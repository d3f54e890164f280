#!/usr/bin/env bash
# The window's keys as push buttons in the real program: started on a headless display with a
# station's settings file that turns the hardware triggers on, the window focused, the key 1
# held; the sound of category 1 must be heard at the sound server's monitor.
# usage: held_key.sh <soundboard>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[[ -n ${SOUNDBOARD_HEADLESS_DISPLAY:-} ]] || exec "$root/scripts/headless-display" "$0" "$@"
exe=$1
# shellcheck source=station_home.sh
source "$(dirname "$0")/station_home.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; kill ${app:-} ${rec:-} 2>/dev/null || true' EXIT
station_home "$tmp" Tone
sox -q -n -r 44100 -c 1 -b 16 "$tmp/library/Switch_1/tone.wav" synth 1.5 sine 440 vol 0.5

focused_window "$exe" "$tmp/console" key

parec -d @DEFAULT_MONITOR@ --raw --format=s16le --channels=1 --rate=44100 >"$tmp/heard.raw" &
rec=$!
sleep 0.5
# Held for a few of the poll's ticks, then let go before the sound ends: it plays once.
xdotool keydown --window "$id" 1
sleep 0.6
xdotool keyup --window "$id" 1
sleep 2
kill "$rec"
wait "$rec" 2>/dev/null || true
rec=""
wmctrl -i -c "$id"
timeout 20 tail --pid="$app" -f /dev/null || kill "$app"
wait "$app" || true
app=""

stats=$(sox -t raw -r 44100 -e signed -b 16 -c 1 "$tmp/heard.raw" -n stat 2>&1)
rms=$(awk '/^RMS +amplitude/ {print $3}' <<<"$stats")
freq=$(awk '/^Rough +frequency/ {print $3}' <<<"$stats")
echo "key: heard RMS $rms, rough frequency $freq Hz"
if ! awk -v r="$rms" -v f="$freq" 'BEGIN { exit !(r > 0.05 && f > 400 && f < 480) }'; then
  echo "key: holding 1 did not play category 1"
  cat "$tmp/console"
  exit 1
fi
