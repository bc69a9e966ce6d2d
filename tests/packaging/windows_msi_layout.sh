#!/usr/bin/env bash
# windows_msi_layout.sh ROOT SCRATCH_DIR
# The MSI packages made from a stand-in portable folder, read back with msiinfo, without Qt for
# Windows or Wine: each installs exactly the folder's files, in C:\Program Files\Lomvara or (with
# no elevation) the user's Programs folder, with one shortcut to lomvara.exe and no registry
# value of its own; the UpgradeCode stays across versions and differs between the two
# packages, the product code changes with the version, and an older package refuses to
# replace a newer one.
set -euo pipefail
root=$1 scratch=$2
command -v wixl >/dev/null && command -v msiinfo >/dev/null || { echo "wixl or msiinfo missing (msitools)"; exit 77; }
export LOMVARA_ROOT=$root
source "$root/scripts/lib/windows-bundle.sh"
source "$root/scripts/lib/windows-msi.sh"

rm -rf "$scratch"
folder="$scratch/lomvara-1.2.3-windows-x86_64"
mkdir -p "$folder/platforms" "$folder/licenses/qt/3rdparty/zlib"
for file in lomvara.exe lomvara-cli.exe Qt6Core.dll platforms/qwindows.dll README.md \
  licenses/LICENSE.txt licenses/qt/3rdparty/zlib/LICENSE "help.en.html"; do
  printf 'MZ %s' "$file" >"$folder/$file"
done
icon="$scratch/lomvara.ico"
printf '\0\0\1\0' >"$icon"

status=0
fail() { echo "FAIL ($scope): $*"; status=1; }

table() {  # PACKAGE TABLE: its rows, without the three header lines
  (cd "$scratch" && msiinfo export "$1" "$2") | tail -n +4 | tr -d '\r'
}

property() {  # PACKAGE NAME
  table "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}

# The files as installed: each File row's long name under its component's folder, the folder's
# path walked up the Directory table to the installation folder.
installed_files() {
  local package=$1
  table "$package" Directory >"$scratch/directories"
  table "$package" Component >"$scratch/components"
  table "$package" File >"$scratch/files"
  awk -F'\t' '
    FILENAME ~ /directories$/ { parent[$1] = $2; name = $3; sub(/^[^|]*\|/, "", name); dirname[$1] = name; next }
    FILENAME ~ /components$/ { folder[$1] = $3; next }
    {
      name = $3; sub(/^[^|]*\|/, "", name)
      for (dir = folder[$2]; dir != "INSTALLDIR" && dir != ""; dir = parent[dir]) name = dirname[dir] "/" name
      print name
    }' "$scratch/directories" "$scratch/components" "$scratch/files" | LC_ALL=C sort
}

for scope in machine user; do
  make_msi "$folder" "$scratch/a-$scope.msi" 1.2.3 "$scope" "$icon" 2>/dev/null
  make_msi "$folder" "$scratch/b-$scope.msi" 1.2.4 "$scope" "$icon" 2>/dev/null
  package="$scratch/a-$scope.msi"

  diff <(bundle_files "$folder") <(installed_files "$package") ||
    fail "the package's files are not the folder's list"

  case "$scope" in
    machine) expected_root="ProgramFiles64Folder" ;;
    user) expected_root="ProgramsFolder" ;;
  esac
  [ "$(table "$package" Directory | awk -F'\t' '$1 == "INSTALLDIR" { print $2 "/" $3 }')" = "$expected_root/Lomvara" ] ||
    fail "the installation folder is not Lomvara in $expected_root"
  [ "$scope" = machine ] || [ "$(table "$package" Directory | awk -F'\t' '$1 == "ProgramsFolder" { print $2 "/" $3 }')" = LocalAppDataFolder/Programs ] ||
    fail "the per-user folder is not %LOCALAPPDATA%\\Programs"
  [ "$(property "$package" ALLUSERS)" = "$([ "$scope" = machine ] && echo 1)" ] ||
    fail "ALLUSERS is '$(property "$package" ALLUSERS)'"
  # The summary's word count (msiinfo calls it "Source"): 8 tells Windows the package needs no
  # elevation, so a user without administrator rights may install it.
  word_count=$(msiinfo suminfo "$package" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
  [ $((word_count & 8)) -eq "$([ "$scope" = user ] && echo 8 || echo 0)" ] ||
    fail "the word count $word_count does not ask for elevation as a package $([ "$scope" = user ] && echo for one user || echo for all users) must"

  shortcuts=$(table "$package" Shortcut | awk -F'\t' '{ print $2 "/" $3 " -> " $4 }')
  [ "$shortcuts" = "ProgramMenuFolder/Lomvara -> $(table "$package" File | awk -F'\t' '$3 ~ /(^|\|)lomvara\.exe$/ { print $2 }')" ] ||
    fail "the shortcuts are not one Lomvara in the Start menu on lomvara.exe's component: $shortcuts"
  [ -z "$(table "$package" Registry)" ] || fail "the package writes registry values of its own"

  [ "$(property "$package" UpgradeCode)" = "{$(msi_upgrade_code "$scope")}" ] || fail "the UpgradeCode is not the fixed one"
  [ "$(property "$scratch/b-$scope.msi" UpgradeCode)" = "$(property "$package" UpgradeCode)" ] ||
    fail "the UpgradeCode changes with the version"
  [ "$(property "$package" ProductCode)" = "$(msi_product_code 1.2.3 "$scope")" ] || fail "the product code is not the one the README's command gives"
  [ "$(property "$scratch/b-$scope.msi" ProductCode)" != "$(property "$package" ProductCode)" ] ||
    fail "two versions share a product code"
  [ "$(property "$package" Manufacturer)" = "$LOMVARA_MSI_PUBLISHER" ] || fail "no publisher"
  table "$package" LaunchCondition | grep -q '^NOT WIX_DOWNGRADE_DETECTED	A newer version of Lomvara is already installed' ||
    fail "a lower version is not refused with a message"
done
[ "$(property "$scratch/a-machine.msi" UpgradeCode)" != "$(property "$scratch/a-user.msi" UpgradeCode)" ] ||
  { scope=both; fail "the two packages share an UpgradeCode, so one would remove the other"; }
[ "$status" -eq 0 ] && echo "windows_msi_layout: both packages hold the folder's list, one shortcut, no registry values; upgrades and downgrades are told apart"
exit "$status"
