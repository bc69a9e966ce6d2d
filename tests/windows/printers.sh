# Printers on the Linux side of Wine's COM ports, for the scripts that run Windows programs
# against them. Sourced after setting `prefix` (the Wine prefix) and `sim`
# (lomvara-printer-sim built for Linux). Gives a scratch folder $work and a failure count;
# at exit every printer is stopped and every port link removed.

windows_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
printer_pids=()
declare -A printer_pid_of
mapped_ports=()
failures=0

stop_printers() {
  local pid number
  for pid in "${printer_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  for number in "${mapped_ports[@]}"; do rm -f "$prefix/dosdevices/com$number"; done
  rm -rf "$work"
  return 0
}
trap stop_printers EXIT

fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

wine_run() { "$windows_tests/wine-run" "$prefix" "$@"; }

# start_printer NAME [SIM OPTIONS...]: a printer whose log is $work/NAME.log; its tty is left
# in $printer_tty. (Not to be run in $(...): the printer's pid must reach the cleanup.)
start_printer() {
  local name=$1; shift
  "$sim" "$@" >"$work/$name.log" 2>/dev/null &
  printer_pids+=($!)
  printer_pid_of[$name]=$!
  for _ in $(seq 50); do
    [ -s "$work/$name.log" ] && break
    sleep 0.1
  done
  printer_tty=$(head -n1 "$work/$name.log")
  [ -c "$printer_tty" ] || { echo "the printer $name did not start" >&2; exit 1; }
}

# stop_printer NAME: ends the printer NAME and waits until it has exited, so its log holds
# every byte it received (the simulator prints what arrived every 50 ms, and once more at the end).
stop_printer() {
  local pid=${printer_pid_of[$1]}
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# map_port N TTY: COMn is the tty, and the registry lists it as a serial driver would. The
# entry lasts as long as the Wine server, which wine-run keeps running a while between programs.
map_port() {
  wine_run reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v "\\Device\\LomvaraTest$1" \
    /t REG_SZ /d "COM$1" /f >/dev/null
  ln -sfn "$2" "$prefix/dosdevices/com$1"
  mapped_ports+=("$1")
}

# Every byte the printer NAME received, one a line with the line speed it came at: read once
# the printer has been stopped (stop_printer), or its last lines may not be in the log yet.
line_bytes() {
  sed 1d "$work/$1.log" | awk '{ for (i = 5; i <= NF; ++i) print $3, $i }'
}
