#!/usr/bin/env bash
# window_under_wine.sh PREFIX SIM HOST_CLI TEST_EXE: the window, built for Windows, searches,
# connects, writes settings and sends commands through COM5, behind which the printer (SIM,
# built for Linux) runs on a pseudo-terminal. TEST_EXE drives the window; this script checks
# every byte the printer received and the speed it came at. The frames of the write are those
# the Linux CLI's dry run names for the same settings.
set -uo pipefail

prefix=$1 sim=$2 host_cli=$3 test_exe=$4
source "$(dirname "$0")/printers.sh"

start_printer printer
map_port 5 "$printer_tty"
LOMVARA_TEST_COM_PORT=COM5 wine_run "$test_exe" || fail "the window test failed (exit $?)"

# Each line: the speed, then one byte.
bytes_at() { local speed=$1; shift; printf "$speed %s\n" "$@"; }
expected() {
  # The search: its first settings are answered, and a second probe confirms the answer.
  bytes_at 115200 1B 76 1B 76
  local speed=9600 line
  bytes_at "$speed" 1B 76                   # connect
  # Dry-run lines are "1B 26 50 01 13  BaudRate": the frame, two spaces, the setting.
  while read -r line; do
    bytes_at "$speed" ${line%  *}
    # The printer's new speed is taken up after its own frame, before the others.
    [ "${line##* }" = BaudRate ] && speed=19200
  done < <("$host_cli" write --dry-run BaudRate=19200 WidthPaper=80 IDPrinter=7)
  bytes_at "$speed" 1B 76                   # does the printer answer at its new speed?
  bytes_at "$speed" 1B 76                   # connect again at the new speed
  bytes_at "$speed" 1B 40                   # the typed command
  bytes_at "$speed" 1B 69                   # full cut
}

stop_printer printer
received=$(line_bytes printer)
diff <(expected) <(echo "$received") >"$work/diff" ||
  fail "the printer received other bytes than the window should send (- expected, + received):"$'\n'"$(cat "$work/diff")"

[ "$failures" -eq 0 ] && echo "the window under Wine on COM5: all bytes as expected"
exit "$failures"
