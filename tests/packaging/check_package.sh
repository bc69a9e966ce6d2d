#!/usr/bin/env bash
# check_package.sh PACKAGE_SCRIPT SCRATCH_DIR VERSION
# Builds the Debian packages with scripts/package, unpacks each into its own scratch root and
# exits non-zero, naming each fault, if they would not pass Debian's checks or would not work
# on a clean Debian.
set -euo pipefail

package_script=$1 scratch=$2 version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$scratch"
mkdir -p "$scratch"
build_log="$scratch/build.log"
# At a lower priority: the other tests run meanwhile and keep the processors when they want them.
if ! nice -n 10 "$package_script" "$scratch/build" >"$scratch/debs" 2>"$build_log"; then
  tail -n 40 "$build_log" >&2
  echo "FAIL: scripts/package did not build the packages (log: $build_log)" >&2
  exit 1
fi
cat "$scratch/debs"

# Each package unpacked alone, so a file that landed in the wrong package is missed.
declare -A deb_of
for package in lomvara lomvara-cli lomvara-printer-sim; do
  deb=$(grep -E "/${package}_${version}_[a-z0-9]+\.deb$" "$scratch/debs" || true)
  if [ -z "$deb" ]; then
    fail "scripts/package printed no ${package} ${version} package"
    continue
  fi
  deb_of[$package]=$deb
  dpkg-deb -x "$deb" "$scratch/$package"
done
[ "$failures" -eq 0 ] || exit 1
[ "$(wc -l <"$scratch/debs")" -eq 3 ] || fail "scripts/package printed more than the three packages"

has_file() { [ -f "$scratch/$1/$2" ] || fail "$1 lacks /$2"; }

for package in lomvara lomvara-cli lomvara-printer-sim; do
  has_file "$package" "usr/bin/$package"
  has_file "$package" "usr/share/man/man1/$package.1.gz"
  has_file "$package" "usr/share/man/en/man1/$package.1.gz"
  copyright="$scratch/$package/usr/share/doc/$package/copyright"
  grep -qs "The Lomvara developers" "$copyright" && grep -qs "^License: Expat" "$copyright" ||
    fail "$package does not carry the MIT licence of The Lomvara developers"
done

has_file lomvara usr/share/icons/hicolor/scalable/apps/lomvara.svg
has_file lomvara usr/share/icons/hicolor/256x256/apps/lomvara.png
has_file lomvara usr/share/applications/lomvara.desktop
help_dir=/usr/share/lomvara
# The window opens the page of its language.
for page in help.html help.en.html; do
  has_file lomvara "${help_dir#/}/$page"
done
grep -qs dialout "$scratch/lomvara$help_dir/help.html" || fail "help.html does not mention the dialout group"

png="$scratch/lomvara/usr/share/icons/hicolor/256x256/apps/lomvara.png"
# Width and height are the two big-endian words after the IHDR tag.
if [ -f "$png" ] && [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" != "0000010000000100" ]; then
  fail "the PNG icon is not 256x256"
fi

desktop="$scratch/lomvara/usr/share/applications/lomvara.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects lomvara.desktop"
  grep -qx 'Exec=lomvara' "$desktop" || fail "the desktop entry does not start lomvara"
fi

# Qt keeps the compiled-in folder as a UTF-16 literal.
if ! strings -el "$scratch/lomvara/usr/bin/lomvara" | grep -qxF "$help_dir"; then
  fail "the installed lomvara does not look for help in $help_dir"
fi

# The installed README is the user guide: no developer sections, no links into the repository.
for package in lomvara lomvara-cli; do
  guide="$scratch/$package/usr/share/doc/$package/README.md.gz"
  if [ ! -f "$guide" ]; then
    fail "$package lacks the user guide /usr/share/doc/$package/README.md.gz"
    continue
  fi
  text=$(zcat "$guide")
  grep -q dialout <<<"$text" || fail "the user guide in $package does not mention the dialout group"
  grep -qi "for developers" <<<"$text" && fail "the user guide in $package carries the developers' section"
  grep -P '\]\((?!https?://|#)' <<<"$text" && fail "the user guide in $package links files that are not installed"
done

# The programs report the version the packages carry.
for package in lomvara lomvara-cli lomvara-printer-sim; do
  shown=$(env -u LD_LIBRARY_PATH -u DISPLAY "$scratch/$package/usr/bin/$package" --version 2>&1) || true
  [ "$shown" = "$package $version" ] || fail "$package --version prints '$shown', not '$package $version'"
done

# Run from the scratch root with nothing pointing at the build tree.
if ! help_text=$(cd "$scratch" && env -u LD_LIBRARY_PATH "$scratch/lomvara-cli/usr/bin/lomvara-cli" --help 2>&1); then
  fail "the installed lomvara-cli --help failed: $help_text"
elif [ -z "$help_text" ]; then
  fail "the installed lomvara-cli --help printed nothing"
fi

# Every library a packaged program links must come from a package its own package depends on.
depends_on() {  # depends_on PACKAGE DEPENDENCY
  local entries=", $(dpkg-deb -f "${deb_of[$1]}" Depends),"
  [[ $entries == *", $2 "* || $entries == *", $2,"* || $entries == *"| $2 "* || $entries == *"| $2,"* ]]
}
owner_of() {  # With merged /usr a file is found under /lib but may be registered under /usr/lib.
  dpkg -S "*${1#/usr}" 2>/dev/null | head -n1 | cut -d: -f1
}
for package in lomvara lomvara-cli lomvara-printer-sim; do
  exe="$scratch/$package/usr/bin/$package"
  libraries=$(env -u LD_LIBRARY_PATH ldd "$exe")
  for soname in $(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }' <<<"$libraries")
    owner=""
    [[ $path == /* ]] && owner=$(owner_of "$path")
    if [ -z "$owner" ]; then
      fail "$package links $soname (${path:-not found}), which no installed Debian package provides"
    elif ! depends_on "$package" "$owner"; then
      fail "$package links $soname from $owner, missing in its Depends"
    fi
  done
done

# What the window loads at run time, which no linker dependency names.
for file in /usr/lib/*/qt6/plugins/platforms/libqxcb.so /usr/share/qt6/translations/qtbase_ru.qm; do
  owner=$(owner_of "$file")
  depends_on lomvara "$owner" || fail "lomvara does not depend on $owner, which holds $file"
done

# The command line and the simulator are for machines without a desktop: no Qt at all. The
# port list is read from sysfs, so no package needs Qt Serial Port.
for package in lomvara-cli lomvara-printer-sim; do
  objdump -p "$scratch/$package/usr/bin/$package" | grep -q 'NEEDED.*libQt6' && fail "$package links Qt"
  dpkg-deb -f "${deb_of[$package]}" Depends | grep -qi 'libqt6' && fail "$package depends on Qt"
done
for package in lomvara lomvara-cli lomvara-printer-sim; do
  dpkg-deb -f "${deb_of[$package]}" Depends | grep -qi 'serialport' && fail "$package depends on Qt Serial Port"
done

# Errors and warnings fail; a warning that cannot be fixed carries an override saying why.
lintian_log="$scratch/lintian.log"
if ! lintian --pedantic --display-info --fail-on error,warning "$scratch"/build/*.changes \
  >"$lintian_log" 2>&1; then
  fail "lintian reports errors or warnings, or could not check the packages"
fi
cat "$lintian_log"

# Every compile and link line of the build carries Debian's hardening flags.
blhc --bindnow "$build_log" || fail "blhc finds build lines without the hardening flags"

# hardening-check cannot apply two of its checks to programs built on Debian 12:
# - control flow integrity: glibc's start files (Scrt1.o, crti.o) carry no IBT/SHSTK note, so
#   no program linked here is marked, whatever the compiler flags;
# - fortify, for a program whose every libc call the compiler proved safe: the tool sees
#   fortification only as __*_chk imports. blhc above checked the flag on every compile line.
for package in lomvara lomvara-cli lomvara-printer-sim; do
  exe="$scratch/$package/usr/bin/$package"
  report=$(hardening-check --nocfprotection "$exe") && continue
  if grep -q 'Fortify Source functions: no, only unprotected functions found' <<<"$report" &&
    hardening-check --nocfprotection --nofortify "$exe" >/dev/null; then
    echo "$package: no libc call needed fortifying (checked by blhc on the build log)"
  else
    echo "$report" >&2
    fail "hardening-check fails for $package"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "package check passed"
