#!/usr/bin/env bash
# check_package.sh CPACK_CONFIG SCRATCH_DIR PREFIX HELP_DIR GUI_BUILT CLI_BUILT
# Builds the .deb, unpacks it into a scratch root and exits non-zero, naming each fault,
# if the package would not work on a clean Debian. HELP_DIR is the help folder the window
# was compiled to look in.
set -euo pipefail

config=$1 scratch=$2 prefix=$3 help_dir=$4 gui_built=$5 cli_built=$6
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cpack --config "$config" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack did not build the package" >&2
  exit 1
fi
debs=("$scratch"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one .deb, got: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
usr="$root$prefix"
echo "package: $deb"
has_file() { [ -f "$usr/$1" ] || fail "${prefix}/$1 is not in the package"; }

has_file share/doc/lomvara/README.md
has_file share/icons/hicolor/scalable/apps/lomvara.svg
has_file share/icons/hicolor/256x256/apps/lomvara.png
has_file share/applications/lomvara.desktop
[ -f "$root$help_dir/help.html" ] || fail "help.html is not in $help_dir, where the window looks for it"

png="$usr/share/icons/hicolor/256x256/apps/lomvara.png"
# Width and height are the two big-endian words after the IHDR tag.
if [ -f "$png" ] && [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" != "0000010000000100" ]; then
  fail "the PNG icon is not 256x256"
fi
grep -qs dialout "$root$help_dir/help.html" || fail "help.html does not mention the dialout group"
grep -qs dialout "$usr/share/doc/lomvara/README.md" || fail "README.md does not mention the dialout group"

desktop="$usr/share/applications/lomvara.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects lomvara.desktop"
  grep -qx 'Exec=lomvara' "$desktop" || fail "the desktop entry does not start lomvara"
fi

if [ "$gui_built" = 1 ]; then
  has_file bin/lomvara
  # Qt keeps the compiled-in folder as a UTF-16 literal.
  if [ -f "$usr/bin/lomvara" ] && ! strings -el "$usr/bin/lomvara" | grep -qxF "$help_dir"; then
    fail "the installed lomvara does not look for help in $help_dir"
  fi
fi

if [ "$cli_built" = 1 ]; then
  has_file share/man/man1/lomvara-cli.1
  # Run from the scratch root with nothing pointing at the build tree.
  if ! help_text=$(cd "$scratch" && env -u LD_LIBRARY_PATH "$usr/bin/lomvara-cli" --help 2>&1); then
    fail "the installed lomvara-cli --help failed: $help_text"
  elif [ -z "$help_text" ]; then
    fail "the installed lomvara-cli --help printed nothing"
  fi
fi

# Every library a packaged program links must come from a package the .deb depends on.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depends_on() {
  local entries=", $depends,"
  [[ $entries == *", $1 "* || $entries == *", $1,"* || $entries == *"| $1 "* || $entries == *"| $1,"* ]]
}
for exe in "$usr"/bin/*; do
  libraries=$(env -u LD_LIBRARY_PATH ldd "$exe")
  for soname in $(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }' <<<"$libraries")
    # With merged /usr a library is found under /lib but may be registered under /usr/lib.
    owner=""
    [[ $path == /* ]] && owner=$(dpkg -S "*${path#/usr}" 2>/dev/null | head -n1 | cut -d: -f1)
    if [ -z "$owner" ]; then
      fail "$(basename "$exe") links $soname (${path:-not found}), which no installed Debian package provides"
    elif ! depends_on "$owner"; then
      fail "$(basename "$exe") links $soname from $owner, missing in Depends"
    fi
  done
done
if [ "$gui_built" = 1 ] && ! depends_on qt6-qpa-plugins; then
  fail "Depends lacks qt6-qpa-plugins: the window cannot start without a platform plugin"
fi
if [ "$gui_built" = 1 ] && ! depends_on qt6-translations-l10n; then
  fail "Depends lacks qt6-translations-l10n: the file dialogs would speak English"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package check passed"
