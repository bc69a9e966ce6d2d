#!/usr/bin/env bash
# windows_zip_layout.sh ROOT SCRATCH_DIR
# The zip and the installer's file list made from a stand-in portable folder, without Qt for
# Windows: the zip adds an empty "portable" beside lomvara.exe, the installer never installs one.
set -euo pipefail
root=$1 scratch=$2
command -v zip >/dev/null && command -v zipinfo >/dev/null || { echo "zip or zipinfo missing"; exit 77; }
export LOMVARA_ROOT=$root
source "$root/scripts/lib/windows-bundle.sh"

rm -rf "$scratch"
folder="$scratch/lomvara-0.0.0-windows-x86_64"
mkdir -p "$folder/platforms"
printf 'MZ' >"$folder/lomvara.exe"
printf 'MZ' >"$folder/platforms/qwindows.dll"
make_portable_zip "$folder" "$scratch/lomvara-0.0.0-windows-x86_64.zip"
"$root/tests/windows/check_zip" "$scratch/lomvara-0.0.0-windows-x86_64.zip" "$folder"

write_installer_file_list "$folder" "$scratch/installer-files.nsh"
if grep -q '\\portable"' "$scratch/installer-files.nsh"; then
  echo "FAIL: the installer's file list names 'portable'"
  exit 1
fi
echo "windows_zip_layout: the installer's file list has no 'portable'"
