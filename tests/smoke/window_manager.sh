# Sourced by the scripts that start the program under Xvfb.
# start_window_manager: starts openbox, its pid in $wm, and returns once it manages the
# screen: a window mapped before the window manager runs is never framed.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
}
