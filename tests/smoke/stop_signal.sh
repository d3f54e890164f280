#!/usr/bin/env bash
# Starts the real program on a headless display with a station's settings file in a temporary
# home, sends it a stop signal once its window is up, and checks that it ran its shut-down and
# exited 0, that it started with the settings file's library and port, and that it wrote
# nothing.
# usage: stop_signal.sh <soundboard> <TERM|INT>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[[ -n ${SOUNDBOARD_HEADLESS_DISPLAY:-} ]] || exec "$root/scripts/headless-display" "$0" "$@"
exe=$1
signal=$2
# shellcheck source=station_home.sh
source "$(dirname "$0")/station_home.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
station_home "$tmp" "Station Sound"
# A desktop session's sound server leaves its client cookie in the home; without one the
# server's client library would make it.
mkdir -p "$XDG_CONFIG_HOME/pulse"
head -c 256 /dev/zero >"$XDG_CONFIG_HOME/pulse/cookie"

# Everything under the temporary folder, with each file's digest.
snapshot() { (cd "$tmp" && find . -path ./console -prune -o -print | sort | while read -r f; do
  if [[ -f $f ]]; then echo "$f $(md5sum <"$f")"; else echo "$f"; fi
done); }
before=$(snapshot)

${SOUNDBOARD_EMULATOR:-} "$exe" 2>"$tmp/console" &
app=$!
if ! timeout 30 xdotool search --sync --onlyvisible --pid "$app" >/dev/null; then
  echo "stop: the program showed no window"
  cat "$tmp/console"
  kill -KILL "$app"
  exit 1
fi
kill "-$signal" "$app"
status=0
if ! timeout 20 tail --pid="$app" -f /dev/null; then
  echo "stop: the program did not end after SIG$signal"
  kill -KILL "$app"
fi
wait "$app" || status=$?
cat "$tmp/console"

[[ $status -eq 0 ]] || { echo "stop: exit status $status after SIG$signal, expected 0"; exit 1; }
grep -q "SIG$signal received: closing the window" "$tmp/console" ||
  { echo "stop: the signal did not close the window"; exit 1; }
grep -q "shut down" "$tmp/console" || { echo "stop: no shut-down"; exit 1; }
grep -qF "library $tmp/library/ port on" "$tmp/console" ||
  { echo "stop: the settings file's library and port were not taken"; exit 1; }
after=$(snapshot)
if [[ $after != "$before" ]]; then
  echo "stop: the program wrote into its home or its settings:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "stop: SIG$signal ran the shut-down, exit status 0, nothing written"
