# Sourced by the smoke tests that start the program as a station would.
# station_home DIR LABEL: HOME and the XDG config locations under DIR, with a station's
# settings file that names DIR/library/ and turns the hardware triggers on; category 1 of that
# library is labelled LABEL.
station_home() {
  export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config XDG_CONFIG_DIRS=$1/xdg
  mkdir -p "$XDG_CONFIG_HOME/soundboard" "$XDG_CONFIG_DIRS" "$1/library/Switch_1"
  printf 'library=%s\nport=on\n' "$1/library" >"$XDG_CONFIG_HOME/soundboard/soundboard.conf"
  : >"$1/library/Switch_1/$2.txt"
}

# focused_window EXE CONSOLE NAME: starts the program (through a cross build's emulator) with
# its console in CONSOLE, and sets app to its pid and id to its window, focused; without a
# window the test fails, NAME leading the message.
focused_window() {
  ${SOUNDBOARD_EMULATOR:-} "$1" 2>"$2" &
  app=$!
  id=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" | head -n1 || true)
  [[ -n $id ]] || { echo "$3: the program showed no window"; cat "$2"; exit 1; }
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
}
