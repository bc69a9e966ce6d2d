# A Wine session for the tests of what a user gets (the zip, the installer): a display (Xvfb)
# and a 64-bit prefix that reports Windows 10, the oldest Windows Qt 6 supports. Sourced;
# WINEPREFIX may name a prefix to use, otherwise a fresh one is made and removed at the end.

export WINEDEBUG=-all
# Debian has no wine-mono or wine-gecko; without this Wine asks for them.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_session_end() {
  wineserver -k 2>/dev/null || true
  [ -n "${wine_xvfb_pid:-}" ] && kill "$wine_xvfb_pid" 2>/dev/null
  [ -n "${wine_own_prefix:-}" ] && rm -rf "$wine_own_prefix"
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
  if [ -z "${WINEPREFIX:-}" ]; then
    wine_own_prefix=$(mktemp -d)
    export WINEPREFIX="$wine_own_prefix/prefix"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i >/dev/null 2>&1
    wine winecfg -v win10 >/dev/null 2>&1
  fi
}

# Linux path of a Windows path in the session's prefix.
wine_unix_path() {
  winepath -u "$1" 2>/dev/null
}
