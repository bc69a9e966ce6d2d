#!/usr/bin/env bash
# A chain's tills as Ansible meets them: two tills in network namespaces of their own, each with
# its own sshd on its own address and a simulated printer, and this machine itself. ansible-playbook
# runs in a third namespace, so nothing is added to this machine's own network. The playbook
# (fleet.yml) sets up every till's printer; then, with the record, a second run leaves them
# unchanged; a check-mode run with other settings sends nothing but the status requests; and a
# till whose printer is silent fails alone while the others are set up.
# Usage: fleet_test.sh ROOT LOMVARA_CLI PRINTER_SIM   (exit 77: namespaces or tools missing)
set -euo pipefail
root=$(realpath "$1") cli=$(realpath "$2") sim=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lomvara-fleet.XXXXXX")
source "$here/printers.sh"

skip() { echo "SKIPPED: the fleet test: $*"; exit 77; }
if reason=$(ansible_missing); then skip "$reason"; fi
[ -x /usr/sbin/sshd ] || skip "sshd is not installed (openssh-server)"
command -v ip >/dev/null || skip "ip is not installed (iproute2)"

# The names carry this run's number, so two runs side by side never meet.
tag=$$
ns_control="lomvara-fleet-$tag-control"
ns_till=("lomvara-fleet-$tag-till1" "lomvara-fleet-$tag-till2")
# 198.18.0.0/15 is set aside for network tests; these addresses exist only inside the namespaces.
till_address=(198.18.1.2 198.18.2.2)
control_address=(198.18.1.1 198.18.2.1)
sshd_pids=()

cleanup() {
  local pid ns
  for pid in "${sshd_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_printers
  for ns in "$ns_control" "${ns_till[@]}"; do ip netns delete "$ns" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

ip netns add "$ns_control" 2>/dev/null || skip "network namespaces cannot be made here ('ip netns add' needs root)"
for i in 0 1; do
  ip netns add "${ns_till[$i]}"
  # A cable from the controller to the till; veth names are at most 15 characters.
  ip link add "lvf$tag-c$i" netns "$ns_control" type veth peer name "lvf$tag-t$i" netns "${ns_till[$i]}" ||
    skip "no virtual Ethernet pair between namespaces here"
  ip -n "$ns_control" address add "${control_address[$i]}/30" dev "lvf$tag-c$i"
  ip -n "${ns_till[$i]}" address add "${till_address[$i]}/30" dev "lvf$tag-t$i"
  ip -n "$ns_control" link set "lvf$tag-c$i" up
  ip -n "${ns_till[$i]}" link set "lvf$tag-t$i" up
  ip -n "${ns_till[$i]}" link set lo up
done
ip -n "$ns_control" link set lo up

# The keys: the tills' host key and the controller's login key, made for this run.
ssh-keygen -q -t ed25519 -N '' -f "$scratch/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/login_key"
cp "$scratch/login_key.pub" "$scratch/authorized_keys"
# sshd's empty privilege-separation folder, which the system makes at boot where sshd runs as a
# service; it stays, since another run's sshd may be using it.
mkdir -p /run/sshd
for i in 0 1; do
  cat >"$scratch/sshd-$i.conf" <<EOF
ListenAddress ${till_address[$i]}:22
HostKey $scratch/host_key
AuthorizedKeysFile $scratch/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile none
Subsystem sftp internal-sftp
EOF
  ip netns exec "${ns_till[$i]}" /usr/sbin/sshd -D -e -f "$scratch/sshd-$i.conf" 2>"$scratch/sshd-$i.log" &
  sshd_pids+=($!)
done
for i in 0 1; do
  for _ in $(seq 300); do
    ip netns exec "$ns_control" bash -c "exec 3<>/dev/tcp/${till_address[$i]}/22" 2>/dev/null && break
    sleep 0.1
  done
done

# One printer on each till, and a silent one that till 2 is given for the last run.
start_printer local && local_port=$printer_port
start_printer till1 && till1_port=$printer_port
start_printer till2 && till2_port=$printer_port
start_printer silent --silent && silent_port=$printer_port

cat >"$scratch/inventory.ini" <<EOF
[tills]
till-local ansible_connection=local printer_port=$local_port
till-1 ansible_host=${till_address[0]} printer_port=$till1_port
till-2 ansible_host=${till_address[1]} printer_port=$till2_port silent_port=$silent_port

[tills:vars]
ansible_user=root
ansible_ssh_private_key_file=$scratch/login_key
ansible_ssh_common_args='-o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR'
lomvara_cli=$cli
record=$scratch/record-{{ inventory_hostname }}.json
EOF
ansible_environment

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
declare -A mark

# playbook TITLE [ansible-playbook arguments...]: one run; the logs' lengths before it are kept.
playbook() {
  local title=$1; shift
  local name
  for name in local till1 till2 silent; do mark[$name]=$(($(log_lines "$name") + 1)); done
  echo "== $title"
  local started=$SECONDS
  if ! ip netns exec "$ns_control" ansible-playbook -i "$scratch/inventory.ini" "$here/fleet.yml" "$@" \
    >"$scratch/playbook.log" 2>&1; then
    cat "$scratch/playbook.log"
    fail "$title: the playbook's checks failed"
  fi
  echo "   $((SECONDS - started)) s"
}
since_mark() { received "$1" "${mark[$1]}"; }

playbook "every till set up" -e paper_width=80 -e expected_result=written
for name in local till1 till2; do
  [ "$(settings_frames "$(since_mark "$name")")" -gt 0 ] || fail "the printer of $name received no settings"
done

playbook "again, with the record: nothing to do" -e paper_width=80 -e expected_result=unchanged
for name in local till1 till2; do
  only_status_requests "$(since_mark "$name")" || fail "the printer of $name received more than status requests: $(since_mark "$name")"
done

playbook "check mode with other settings" --check -e paper_width=60 -e expected_result=found
for name in local till1 till2; do
  only_status_requests "$(since_mark "$name")" || fail "check mode sent $name more than status requests: $(since_mark "$name")"
done

playbook "till 2's printer silent" -e paper_width=60 -e expected_result=written \
  -e '{"failing_tills": ["till-2"]}'
for name in local till1; do
  [ "$(settings_frames "$(since_mark "$name")")" -gt 0 ] || fail "the printer of $name was not set up beside the silent till"
done
[ -z "$(since_mark till2)" ] || fail "till 2's own printer was reached while its port was the silent one"
[ "$(settings_frames "$(since_mark silent)")" -eq 0 ] || fail "the silent printer was sent settings"

[ "$failures" -eq 0 ] && echo "fleet: three tills set up, left unchanged, checked without a write, one silent till failed alone"
exit $((failures > 0))
