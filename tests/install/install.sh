#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there; then starts the
# installed program, with no settings file, and checks that it takes the library installed
# beside it and stops on SIGTERM with exit status 0.
# usage: install.sh <build dir>
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/soundboard
lib/systemd/user/soundboard.service
share/applications/soundboard.desktop
share/icons/hicolor/128x128/apps/soundboard.png
share/icons/hicolor/256x256/apps/soundboard.png
share/icons/hicolor/48x48/apps/soundboard.png
share/icons/hicolor/64x64/apps/soundboard.png
share/icons/hicolor/scalable/apps/soundboard.svg"
found=$(cd "$prefix" && find . -type f ! -path './share/soundboard/library/*' | sed 's|^\./||' | LC_ALL=C sort)
if [[ $found != "$expected" ]]; then
  echo "install: the files outside the library differ:"
  diff <(echo "$expected") <(echo "$found") || true
  exit 1
fi

# The library: Switch_1 to Switch_30, each with one label and at least one sound, nothing else.
library=$prefix/share/soundboard/library
folders=$(cd "$library" && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||' | LC_ALL=C sort)
[[ $folders == "$(for n in $(seq 30); do echo "Switch_$n"; done | LC_ALL=C sort)" ]] ||
  { echo "install: the library holds $folders"; exit 1; }
for n in $(seq 30); do
  labels=$(find "$library/Switch_$n" -name '*.txt' | wc -l)
  sounds=$(find "$library/Switch_$n" -name '*.wav' | wc -l)
  others=$(find "$library/Switch_$n" -type f ! -name '*.txt' ! -name '*.wav' | wc -l)
  [[ $labels -eq 1 && $sounds -ge 1 && $others -eq 0 ]] ||
    { echo "install: Switch_$n has $labels labels, $sounds sounds, $others others"; exit 1; }
done

desktop-file-validate "$prefix/share/applications/soundboard.desktop"
for size in 48 64 128 256; do
  identify -format '%w %h\n' "$prefix/share/icons/hicolor/${size}x${size}/apps/soundboard.png" |
    grep -qx "$size $size" || { echo "install: the ${size}x${size} icon is not that size"; exit 1; }
done

# The installed program, away from any settings file of this machine.
mkdir -p "$tmp/config" "$tmp/xdg"
XDG_CONFIG_HOME=$tmp/config XDG_CONFIG_DIRS=$tmp/xdg QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/soundboard" 2>"$tmp/console" &
app=$!
if ! timeout 30 grep -q -m1 "shut down\|library " <(tail -F "$tmp/console" 2>/dev/null); then
  kill -KILL "$app"
  echo "install: the installed program said nothing"
  exit 1
fi
kill -TERM "$app"
status=0
timeout 20 tail --pid="$app" -f /dev/null || { kill -KILL "$app"; echo "install: no exit"; }
wait "$app" || status=$?
cat "$tmp/console"
grep -qF "library $library/ port off" "$tmp/console" ||
  { echo "install: the installed program did not start with $library/"; exit 1; }
[[ $status -eq 0 ]] || { echo "install: exit status $status after SIGTERM"; exit 1; }
echo "install: $(cd "$prefix" && find . -type f | wc -l) files; the installed program plays $library/"
