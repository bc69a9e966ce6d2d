#!/usr/bin/env bash
# cli_tarball_empty_root.sh TARBALL [EMULATOR]: the tarball's programs where a till has nothing
# for them: a chroot into a folder that holds only the unpacked tarball (and, for another
# processor, the static user-mode EMULATOR that runs them), with /dev, /dev/pts, /proc and /sys
# bound in. There: --version, ports, ini save and ini show of a cp1251 file with a Cyrillic
# name, detect and write against the tarball's own simulator, a port refused to a user the
# system does not know, --help in both languages.
# Exits 77 with a word where chroot or the bind mounts are not permitted.
set -euo pipefail

tarball=$(realpath "$1")
emulator_path=${2:+$(command -v "$2")}
name=$(basename "$tarball" .tar.gz)

skip() { echo "SKIPPED: $name in an empty root: $*"; exit 77; }
fail() { echo "FAIL: $name in an empty root: $*" >&2; exit 1; }

folder_template="${TMPDIR:-/tmp}/lomvara-empty-root.XXXXXX"
if [ "$(id -u)" -ne 0 ]; then
  # A user namespace gives an ordinary user the root it needs for chroot and mounts. Its
  # mounts end with it, and only then can the folder be removed.
  unshare --user --map-root-user --mount true 2>/dev/null \
    || skip "chroot needs root or a user namespace, and neither is permitted here"
  root=$(mktemp -d "$folder_template")
  status=0
  LOMVARA_EMPTY_ROOT=$root unshare --user --map-root-user --mount "$0" "$@" || status=$?
  rm -rf "$root"
  exit $status
fi

chroot=$(command -v chroot)
root=${LOMVARA_EMPTY_ROOT:-$(mktemp -d "$folder_template")}
mounted=()
simulator=
cleanup() {
  set +e
  [ -n "$simulator" ] && kill "$simulator" 2>/dev/null && wait "$simulator" 2>/dev/null
  local at
  for ((at = ${#mounted[@]} - 1; at >= 0; at--)); do
    umount -R "${mounted[at]}" 2>/dev/null || umount -R -l "${mounted[at]}" 2>/dev/null
  done
  [ -n "${LOMVARA_EMPTY_ROOT:-}" ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

# As a till's root is: open to every user.
chmod 755 "$root"
tar -xzf "$tarball" -C "$root"
[ "$(ls "$root")" = "$name" ] || fail "the tarball holds more than its folder $name: $(ls "$root")"
emulator=()
if [ -n "$emulator_path" ]; then
  cp "$emulator_path" "$root/"
  emulator=("/$(basename "$emulator_path")")
fi
# With what is mounted below them (/dev/pts under /dev); as slaves, so that neither mounting
# nor unmounting here reaches the system's own mounts where they propagate.
for folder in dev proc sys; do
  mkdir -p "$root/$folder"
  mount --rbind "/$folder" "$root/$folder" 2>/dev/null || skip "binding /$folder in is not permitted"
  mounted+=("$root/$folder")
  mount --make-rslave "$root/$folder"
done
[ -c "$root/dev/pts/ptmx" ] || fail "/dev/pts is not bound in"
mkdir -m 1777 "$root/tmp"
if ! started=$(chroot "$root" "${emulator[@]}" "/$name/bin/lomvara-cli" --version 2>&1); then
  [[ $started == *"Operation not permitted"* ]] && skip "chroot is not permitted"
  fail "lomvara-cli does not start in the empty root: $started"
fi

# A program of the tarball, run in the empty root with nothing of the caller's environment
# but the language.
in_root() {
  local language=$1 program=$2; shift 2
  env -i "LANG=$language" "$chroot" "$root" "${emulator[@]}" "/$name/bin/$program" "$@"
}
cli() { in_root ru_RU.UTF-8 lomvara-cli "$@"; }

for program in lomvara-cli lomvara-printer-sim; do
  shown=$(in_root C "$program" --version) || fail "$program --version failed: $shown"
  [[ $shown =~ ^$program\ [0-9.]+\ \(commit\ [^\)]+\)$ ]] || fail "$program --version says '$shown'"
done

# The same list as the same program gives outside: sysfs is all it reads.
inside=$(cli ports) || fail "ports failed: $inside"
outside=$(env -i LANG=ru_RU.UTF-8 "${emulator_path:-env}" "$root/$name/bin/lomvara-cli" ports) || true
[ "$inside" = "$outside" ] || fail "ports lists '$inside' in the empty root, '$outside' outside it"

file="/tmp/Касса №1.ini"
# The printer takes a number for its ID; the words after it are kept as written.
cli ini save --defaults "$file" "IDPrinter=7 Касса №1" >/dev/null || fail "ini save failed"
LC_ALL=C grep -q $'IDPrinter=7 \xCA\xE0\xF1\xF1\xE0 \xB91' "$root$file" \
  || fail "ini save did not write IDPrinter in cp1251: $(od -c "$root$file" | tail -3)"
shown=$(cli ini show "$file") || fail "ini show failed: $shown"
grep -qx "IDPrinter=7 Касса №1" <<<"$shown" || fail "ini show says: $shown"
width="/tmp/Ширина 80.ini"
cli ini save "$width" WidthPaper=80 >/dev/null || fail "ini save of $width failed"

# The tarball's simulator, in the same root; its first line is the port to connect to.
# Started as the job itself (env and chroot hand their process over), so that it is the one stopped.
env -i LANG=C "$chroot" "$root" "${emulator[@]}" "/$name/bin/lomvara-printer-sim" >"$root/tmp/printer.out" 2>&1 &
simulator=$!
for _ in $(seq 300); do
  port=$(head -n 1 "$root/tmp/printer.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[[ ${port:-} == /dev/pts/* ]] || fail "the simulator did not name its port: $(cat "$root/tmp/printer.out")"
found=$(cli detect "$port") || fail "detect failed: $found"
read -r found_port speed parity bits <<<"$found"
[ "$found_port" = "$port" ] || fail "detect found '$found', not the printer on $port"
received() { grep -c 'bit/s' "$root/tmp/printer.out" || true; }
before=$(received)
written=$(cli write --port "$port" --speed "$speed" --parity "$parity" --bits "$bits" --file "$width" 2>&1) \
  || fail "write failed: $written"
# The simulator shows each chunk it receives: the write's come after detect's.
for _ in $(seq 100); do
  [ "$(received)" -gt "$before" ] && break
  sleep 0.1
done
[ "$(received)" -gt "$before" ] || fail "the simulator received nothing of the write: $(cat "$root/tmp/printer.out")"

# With no user database at all, a port the user may not open is still explained, not a crash. The simulator's port is root's alone; nobody's user is mapped in a
# user namespace, so this runs as root only.
refused_check=", a port refused"
if [ -z "${LOMVARA_EMPTY_ROOT:-}" ]; then
  status=0
  refused=$(env -i LANG=en_US.UTF-8 "$chroot" --userspec=65534:65534 "$root" "${emulator[@]}" \
    "/$name/bin/lomvara-cli" probe --port "$port" --speed "$speed" --parity "$parity" --bits "$bits" 2>&1) \
    || status=$?
  [ $status -eq 1 ] && [[ $refused == "No access to port $port"* ]] \
    || fail "a user without access to $port was told (status $status): $refused"
else
  refused_check=" (not a port refused: no other user in the namespace)"
fi

russian=$(in_root ru_RU.UTF-8 lomvara-cli --help) || fail "--help failed in Russian"
english=$(in_root en_US.UTF-8 lomvara-cli --help) || fail "--help failed in English"
grep -q "^Команды:" <<<"$russian" || fail "the Russian help says: $(head -3 <<<"$russian")"
grep -q "^Commands:" <<<"$english" || fail "the English help says: $(head -3 <<<"$english")"

echo "PASS: $name in an empty root: --version, ports, ini save/show of '$file', detect and write on $port$refused_check, --help in Russian and English"
