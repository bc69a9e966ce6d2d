#!/usr/bin/env bash
# cli_under_wine.sh PREFIX SIM HOST_CLI CLI_EXE: lomvara-cli.exe run under Wine as a user runs
# it, against printers on the Linux side (SIM, lomvara-printer-sim built for Linux) mapped to
# COM ports. What the Windows CLI puts on the line and into files is held against what the
# Linux CLI (HOST_CLI) does for the same command: the same bytes at the same speeds.
set -uo pipefail

prefix=$1 sim=$2 host_cli=$3 cli_exe=$4
source "$(dirname "$0")/printers.sh"

wine_cli() { wine_run "$cli_exe" "$@"; }

# The checks read the Russian messages; the program takes its language from these variables
# before the Windows user interface language (which Wine derives from the host's locale).
# C.UTF-8 is Russian to the program and, unlike a locale this machine may not have, gives Wine
# the UTF-8 it converts the Cyrillic arguments with.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE

# The Windows CLI's text output carries CR LF line ends.
unix_lines() { tr -d '\r'; }

start_printer answering
map_port 30 "$printer_tty"

# detect over one named port, and over the registry's list.
out=$(wine_cli detect COM30 | unix_lines)
# The address line first; the printer's answer follows it.
[ "$(head -n 1 <<<"$out")" = "COM30 115200 No 8" ] || fail "detect COM30 printed '$out'"
out=$(wine_cli detect --json | unix_lines)
[[ "$out" == *'"result":"found","port":"COM30"'* ]] || fail "detect over the listed ports printed '$out'"
out=$(wine_cli ports | unix_lines)
grep -qx 'COM30' <<<"$out" || fail "ports does not list COM30: '$out'"

# write: the same frames at the same speeds as from Linux.
settings=(BaudRate=19200 WidthPaper=80 TypePaper=3 IDPrinter=7)
connection=(--speed 9600 --parity No --bits 8)
start_printer written
map_port 32 "$printer_tty"
wine_cli write --port COM32 "${connection[@]}" "${settings[@]}" >/dev/null || fail "write exited $?"
start_printer reference
"$host_cli" write --port "$printer_tty" "${connection[@]}" "${settings[@]}" >/dev/null || fail "Linux write failed"
stop_printer written
stop_printer reference
windows_line=$(line_bytes written)
linux_line=$(line_bytes reference)
[ -n "$linux_line" ] && [ "$windows_line" = "$linux_line" ] ||
  fail "write from Windows put on the line:"$'\n'"$windows_line"$'\n'"from Linux:"$'\n'"$linux_line"

# Ctrl+C during detect: every port closed, exit status 130. Wine hands SIGINT to the console
# control handler as Windows hands it Ctrl+C. (Job control on: a background job of a script
# otherwise ignores SIGINT.)
start_printer silent --silent
map_port 31 "$printer_tty"
set -m
wine_cli detect COM31 >"$work/interrupted.out" 2>"$work/interrupted.err" &
detect=$!
set +m
for _ in $(seq 200); do
  grep -q '1B 76' "$work/silent.log" && break
  sleep 0.05
done
kill -INT -- -"$detect"  # the job's process group: Wine under the shell that started it
wait "$detect"
status=$?
[ "$status" -eq 130 ] || fail "detect interrupted by Ctrl+C exited $status"
grep -q "Поиск прерван" "$work/interrupted.err" || fail "interrupted detect said: $(cat "$work/interrupted.err")"

# --trace never goes into a port, a device or the command's own settings file: each is refused
# with status 2 before anything is opened.
start_printer traced
map_port 33 "$printer_tty"
echo x >"$work/own.ini"
own_file="Z:${work//\//\\}\\own.ini"
for target in COM33 com5.txt '\\.\COM33' NUL "$own_file" "Z:${work//\//\\}"; do
  wine_cli write --port COM33 "${connection[@]}" --file "$own_file" --trace="$target" >/dev/null 2>"$work/refused.err"
  status=$?
  [ "$status" -eq 2 ] || fail "--trace=$target exited $status: $(cat "$work/refused.err")"
  grep -q "Журнал обмена нельзя записать" "$work/refused.err" || fail "--trace=$target said: $(cat "$work/refused.err")"
done
[ "$(cat "$work/own.ini")" = x ] || fail "a refused trace touched the settings file"
# The trace file is made once the printer is reached, and holds the exchange; "-" is standard
# error.
wine_cli cut --port COM33 "${connection[@]}" --trace="Z:${work//\//\\}\\trace.txt" >/dev/null ||
  fail "cut with a trace file exited $?"
grep -q "COM33  write    1B 69" "$work/trace.txt" || fail "the trace file holds: $(cat "$work/trace.txt")"
# It starts with the header of a log saved from the window: program, date, system, language.
header=$(head -4 "$work/trace.txt" | unix_lines)
[[ "$header" =~ ^Lomvara\ .+\ exchange\ log$'\n'Date:\ .+$'\n'System:\ Windows\ \(winnt\ .+$'\n'Language:\ Russian$ ]] ||
  fail "the trace file starts with: $header"
# send --read prints the probe's answer, then the command and what the printer said to it.
answer=$(wine_cli send --read --port COM33 "${connection[@]}" 1B 76 | unix_lines)
[ "$answer" = $'Ответ принтера: 00\nКоманда отправлена: 1B 76\nОтвет: 00' ] || fail "send --read printed '$answer'"
dash=$(wine_cli cut --port COM33 "${connection[@]}" --trace=- 2>&1 >/dev/null | unix_lines)
[[ "$dash" == *"COM33  write    1B 69"* ]] || fail "--trace=- wrote '$dash'"
stop_printer traced
# A port name with ESC and a line break reaches the trace escaped.
escaped=$(wine_cli detect --trace $'COM9\e[2J\n' 2>&1 >/dev/null | unix_lines)
[[ "$escaped" == *'COM9\x1B[2J\x0A  open     failed'* ]] || fail "the trace of an odd port name is '$escaped'"

# A settings file under a Cyrillic name, typed as a Windows path: the same cp1251 bytes as
# the Linux CLI writes, and read back as the Linux CLI reads it.
mkdir "$work/папка"
windows_path="Z:${work//\//\\}\\папка\\Настройки.ini"
wine_cli ini save "$windows_path" WidthPaper=60 IDPrinter=3 >/dev/null || fail "ini save exited $?"
"$host_cli" ini save "$work/reference.ini" WidthPaper=60 IDPrinter=3 >/dev/null
cmp -s "$work/папка/Настройки.ini" "$work/reference.ini" || fail "ini save wrote other bytes than on Linux"
windows_show=$(wine_cli ini show "$windows_path" | unix_lines)
linux_show=$("$host_cli" ini show "$work/reference.ini")
[ "$windows_show" = "$linux_show" ] || fail "ini show printed '$windows_show', on Linux '$linux_show'"

# English from the table compiled into the program: Windows has neither gettext nor Qt here.
english=$(LANG=en_US.UTF-8 wine_cli probe --port COM39 "${connection[@]}" 2>&1 | unix_lines)
[ "$english" = "Port COM39 is not in Windows' list of serial ports: the adapter is not plugged in, or it has no driver. Plug the adapter in; if the port still does not appear, install the adapter's driver." ] ||
  fail "probe of a missing port under LANG=en_US.UTF-8 said '$english'"

[ "$failures" -eq 0 ] && echo "lomvara-cli.exe under Wine: all checks passed"
exit "$failures"
