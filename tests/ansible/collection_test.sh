#!/usr/bin/env bash
# The collection as its user meets it on one machine: ansible-doc renders both modules, the
# collection builds at the project's version, and collection.yml runs the modules against a
# simulated printer (exit 77: Ansible missing).
# Usage: collection_test.sh ROOT LOMVARA_CLI PRINTER_SIM VERSION
set -euo pipefail
root=$(realpath "$1") cli=$(realpath "$2") sim=$(realpath "$3") version=$4
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lomvara-collection.XXXXXX")
source "$here/printers.sh"
trap 'stop_printers; rm -rf "$scratch"' EXIT

if reason=$(ansible_missing); then echo "SKIPPED: the collection's test: $reason"; exit 77; fi
ansible_environment
status=0
fail() { echo "FAIL: $*"; status=1; }

collection="$root/contrib/ansible/ansible_collections/lomvara/printers"
for module in provision ports; do
  ansible-doc "lomvara.printers.$module" >"$scratch/doc.txt" 2>&1 && grep -q '^OPTIONS' "$scratch/doc.txt" ||
    { cat "$scratch/doc.txt"; fail "ansible-doc does not render lomvara.printers.$module"; }
done
galaxy_version=$(sed -n 's/^version: *//p' "$collection/galaxy.yml")
[ "$galaxy_version" = "$version" ] ||
  fail "galaxy.yml says version $galaxy_version, project(VERSION) says $version: a release changes both"
ansible-galaxy collection build --output-path "$scratch" "$collection" >/dev/null ||
  fail "ansible-galaxy cannot build the collection"

start_printer printer && port=$printer_port
"$cli" ini save "$scratch/kassa.ini" WidthPaper=80 TypePaper=4 >/dev/null
echo 'not a record' >"$scratch/broken-record.json"
if ! ansible-playbook -i localhost, "$here/collection.yml" -e "lomvara_cli=$cli" -e "printer_port=$port" \
  -e "settings_file=$scratch/kassa.ini" -e "broken_record=$scratch/broken-record.json" >"$scratch/playbook.log" 2>&1; then
  cat "$scratch/playbook.log"
  fail "the playbook's checks failed"
fi
[ "$(settings_frames "$(received printer)")" -eq 2 ] ||
  fail "the printer should have received the file's two settings once: $(received printer)"

[ "$status" -eq 0 ] && echo "ansible_collection: documented, built at $version, every module's answer as expected"
exit "$status"
