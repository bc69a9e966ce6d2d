# Shared by the Ansible tests: simulated printers on pseudo-terminals, what each one received, and
# ansible-playbook run on the collection of this checkout with its state kept in the scratch
# folder. Sourced; the test sets sim and scratch first.

printer_pids=()

stop_printers() {
  local pid
  for pid in "${printer_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  return 0
}

# start_printer NAME [SIMULATOR OPTIONS...]: a printer whose log is $scratch/NAME.log; leaves
# its port in printer_port. Not to be called in a subshell, which would lose its process id.
start_printer() {
  local log="$scratch/$1.log"; shift
  "$sim" "$@" >"$log" 2>&1 &
  printer_pids+=($!)
  printer_port=""
  for _ in $(seq 300); do
    printer_port=$(head -n 1 "$log")
    [ -n "$printer_port" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the simulator $log did not start"
  return 1
}

# received NAME [FROM_LINE]: the bytes the printer received, from line FROM_LINE of its log on,
# as one line of hex.
received() {
  tail -n +"${2:-1}" "$scratch/$1.log" | sed -n 's/.* bit\/s  //p' | tr '\n' ' '
}

log_lines() {
  wc -l <"$scratch/$1.log"
}

# Settings frames (ESC & P code value) among the bytes received.
settings_frames() {
  grep -o '1B 26 50' <<<"$1" | wc -l
}

# Nothing but the printer's status request, any number of times.
only_status_requests() {
  [ -z "$(sed 's/1B 76//g; s/ //g' <<<"$1")" ]
}

ansible_environment() {
  export ANSIBLE_COLLECTIONS_PATH="$root/contrib/ansible"
  export ANSIBLE_HOME="$scratch/ansible-home"
  export ANSIBLE_LOCAL_TEMP="$scratch/ansible-local" ANSIBLE_REMOTE_TEMP="$scratch/ansible-remote"
  export ANSIBLE_HOST_KEY_CHECKING=False ANSIBLE_PIPELINING=True ANSIBLE_NOCOLOR=1
  # No connection outlives the playbook: a test leaves no ssh or sshd process behind.
  export ANSIBLE_SSH_ARGS="-o ControlMaster=no"
  export ANSIBLE_RETRY_FILES_ENABLED=False ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
}

ansible_missing() {
  local tool
  for tool in ansible-playbook ansible-doc; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (Debian's ansible-core)"; return 0; }
  done
  return 1
}
