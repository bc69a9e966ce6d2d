# A Wine session for the tests of what a user gets (the zip, the installer): a display (Xvfb)
# and a fresh prefix, a Windows with nothing on it, removed at the end. Sourced; `wine` then
# runs programs in that prefix through wine-run.

wine_session_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wine_session_end() {
  wineserver -k 2>/dev/null || true
  [ -n "${wine_xvfb_pid:-}" ] && kill "$wine_xvfb_pid" 2>/dev/null
  [ -n "${wine_session_dir:-}" ] && rm -rf "$wine_session_dir"
  return 0
}

wine_session_start() {
  trap wine_session_end EXIT
  local display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  wine_xvfb_pid=$!
  export DISPLAY=":$display"
  wine_session_dir=$(mktemp -d)
  export WINEPREFIX="$wine_session_dir/prefix"
}

wine() { "$wine_session_tests/wine-run" "$WINEPREFIX" "$@"; }

# Linux path of a Windows path in the session's prefix.
wine_unix_path() {
  wine winepath -u "$1" 2>/dev/null
}
