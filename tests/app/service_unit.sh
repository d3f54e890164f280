#!/usr/bin/env bash
# Checks the user unit with the service manager's own verifier and that it keeps the board's
# service contract. Skips (77) where the machine has no systemd-analyze.
# usage: service_unit.sh <unit file>
set -euo pipefail
unit=$1
command -v systemd-analyze >/dev/null || { echo "service unit: no systemd-analyze, skipped"; exit 77; }

for line in Type=notify 'WatchdogSec=[1-9][0-9]*' Restart=on-failure ExecStart=/usr/bin/soundboard \
  PartOf=graphical-session.target After=graphical-session.target \
  WantedBy=graphical-session.target; do
  grep -qx "$line" "$unit" || { echo "service unit: no line $line"; exit 1; }
done

# The verifier wants the program installed; a copy of the unit runs a program this machine has.
# Without a user manager it needs a runtime folder of its own.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime"
sed 's|^ExecStart=/usr/bin/soundboard$|ExecStart=/bin/true|' "$unit" >"$tmp/soundboard.service"
if ! XDG_RUNTIME_DIR=$tmp/runtime systemd-analyze --user verify "$tmp/soundboard.service" \
  >"$tmp/said" 2>&1; then
  cat "$tmp/said"
  echo "service unit: systemd-analyze verify failed"
  exit 1
fi
# Unknown keys are only warned about; a warning fails the check all the same.
if [[ -s $tmp/said ]]; then
  cat "$tmp/said"
  echo "service unit: systemd-analyze verify warned"
  exit 1
fi
echo "service unit: verified"
