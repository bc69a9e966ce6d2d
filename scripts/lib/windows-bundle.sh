# The portable zip and the installer, made from a Windows build. Sourced by scripts/windows
# and scripts/test.

# The Windows build with the window, shared by scripts/windows and scripts/test, and where the
# zip and the installer go.
LOMVARA_WINDOWS_OUT="$LOMVARA_ROOT/build/windows"
LOMVARA_WINDOWS_BUILD="$LOMVARA_WINDOWS_OUT/build"

# The mingw-w64 runtime the programs and Qt link against: the posix-thread variant, the one
# Qt was built with.
mingw_runtime_dlls() {
  local dll
  for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")"
  done
}

# The README for users: the part of the repository's README between the user-guide markers,
# as the Debian package installs it.
user_guide() {
  printf '# Lomvara\n\n'
  sed -n '/^<!-- user guide -->$/,/^<!-- end of user guide -->$/{/^<!--/d;p}' "$LOMVARA_ROOT/README.md"
}

# windows_bundle BUILD OUT: the portable folder of a Windows build with the window and its zip,
# in OUT; leaves bundle_version, bundle_dir and bundle_zip.
windows_bundle() {
  local build=$1 out=$2
  bundle_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  bundle_dir="$out/lomvara-$bundle_version-windows-x86_64"
  bundle_zip="$bundle_dir.zip"
  stage_bundle "$build" "$(windows_qt_prefix)" "$bundle_dir"
  make_portable_zip "$bundle_dir" "$bundle_zip"
}

# stage_bundle BUILD QT DIR: lays out the portable folder DIR from a Windows build.
stage_bundle() {
  local build=$1 qt=$2 dir=$3
  rm -rf "$dir"
  mkdir -p "$dir/platforms" "$dir/styles" "$dir/translations" "$dir/licenses/qt/3rdparty" \
    "$dir/licenses/mingw-w64"
  cp "$build/src/app/lomvara.exe" "$build/src/cli/lomvara-cli.exe" "$dir/"
  cp "$qt"/bin/Qt6{Core,Gui,Widgets}.dll "$dir/"
  mapfile -t runtime < <(mingw_runtime_dlls)
  cp "${runtime[@]}" "$dir/"
  cp "$qt/plugins/platforms/qwindows.dll" "$dir/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dir/styles/"
  # Without debug information the programs and Qt are a third of the size.
  x86_64-w64-mingw32-strip --strip-unneeded "$dir"/*.exe "$dir"/*.dll "$dir"/*/*.dll

  # Qt finds its translations beside its DLLs when no qt.conf says otherwise. The program's
  # own texts are compiled in.
  cp /usr/share/qt6/translations/qtbase_ru.qm "$dir/translations/"
  cp "$LOMVARA_ROOT"/packaging/help*.html "$dir/"
  user_guide >"$dir/README.md"
  stage_licences "$qt" "$dir/licenses"
}

# Ours; Qt's LGPL (and the GPL it may also be taken under) with where its source is; the
# libraries Qt bundles into the three DLLs; the mingw-w64 runtime.
stage_licences() {
  local qt=$1 dest=$2
  cp "$LOMVARA_ROOT/LICENSE" "$dest/LICENSE.txt"
  local text
  for text in LGPL-3.0-only GPL-2.0-only GPL-3.0-only Qt-GPL-exception-1.0; do
    cp "$qt/licenses/$text.txt" "$dest/qt/"
  done
  cp "$qt/licenses/debian-copyright" "$dest/qt/debian-copyright.txt"
  local version
  version=$(cat "$(windows_qt_marker "$qt")")
  cat >"$dest/qt/SOURCE.txt" <<EOF
Qt $version (Qt Core, Qt GUI, Qt Widgets and their plugins) is used under the GNU Lesser
General Public License version 3 (LGPL-3.0-only.txt). These DLLs were built without changes
from the Debian source package qt6-base, version $version:

  apt-get source qt6-base=$version
  https://sources.debian.org/src/qt6-base/$version/
  https://snapshot.debian.org/package/qt6-base/$version/

The build recipe (configure switches, compilers) is scripts/lib/windows-qt.sh in Lomvara's source.
You may rebuild the DLLs from that source and replace the ones shipped here.
EOF
  # The third-party code inside Qt6Core, Qt6Gui and Qt6Widgets (see Qt's qt_attribution.json
  # files for what each covers).
  local lib
  for lib in double-conversion easing forkfd freetype harfbuzz-ng icc libjpeg libpng md4 md4c \
    md5 pcre2 rfc6234 sha1 sha3 blake2 tinycbor zlib; do
    [ -d "$qt/licenses/3rdparty/$lib" ] && cp -r "$qt/licenses/3rdparty/$lib" "$dest/qt/3rdparty/"
  done
  cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright \
    "$dest/mingw-w64/libgcc-libstdc++-copyright.txt"
  cp /usr/share/common-licenses/GPL-3 "$dest/mingw-w64/GPL-3.txt"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dest/mingw-w64/winpthreads-copyright.txt"
}

# bundle_files DIR: the portable folder's files, one path a line relative to DIR, in one order.
# The one list the zip, the installer and the MSI packages are made from, so no package ships a
# file another lacks.
bundle_files() {
  (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# bundle_folders DIR: the folders that hold the list's files below DIR, parents first.
bundle_folders() {
  bundle_files "$1" | sed -n 's|/[^/]*$||p' |
    awk -F/ '{ path = $1; print path; for (i = 2; i <= NF; i++) { path = path "/" $i; print path } }' |
    LC_ALL=C sort -u
}

# make_portable_zip DIR ZIP: the folder itself is the zip's top level, so unpacking makes one
# folder. The zip alone adds an empty file "portable" beside lomvara.exe: the program unpacked
# from it keeps its settings in lomvara.ini there instead of the registry. The installer is made
# from DIR, so it ships no such file.
make_portable_zip() {
  local dir=$1 zip name marker
  zip=$(realpath -m "$2")
  name=$(basename "$dir")
  rm -f "$zip"
  bundle_files "$dir" | sed "s|^|$name/|" | (cd "$(dirname "$dir")" && zip -q -9 -X "$zip" -@)
  marker=$(mktemp -d)
  mkdir "$marker/$name"
  : >"$marker/$name/portable"
  (cd "$marker" && zip -q -X "$zip" "$name/portable")
  rm -rf "$marker"
}

# The installer installs exactly the list's files and its uninstaller removes exactly those.
write_installer_file_list() {
  local dir=$1 list=$2
  dir=$(realpath "$dir")
  local file folder current=.
  {
    echo '!macro InstallBundle'
    while IFS= read -r file; do
      folder=$(dirname "$file")
      if [ "$folder" != "$current" ]; then
        echo "  SetOutPath \"$(nsis_install_path "$folder")\""
        current=$folder
      fi
      echo "  File \"$dir/$file\""
    done < <(bundle_files "$dir")
    # The shortcut's working folder is the output path.
    echo '  SetOutPath "$INSTDIR"'
    echo '!macroend'
    echo '!macro RemoveBundle'
    bundle_files "$dir" | while IFS= read -r file; do
      echo "  Delete \"$(nsis_install_path "$file")\""
    done
    bundle_folders "$dir" | LC_ALL=C sort -r | while IFS= read -r folder; do
      echo "  RMDir \"$(nsis_install_path "$folder")\""
    done
    echo '!macroend'
  } >"$list"
}

# The path in the installation folder of a path in the list, the Windows way.
nsis_install_path() {
  if [ "$1" = . ]; then echo '$INSTDIR'; else echo "\$INSTDIR\\${1//\//\\}"; fi
}

# make_installer DIR SETUP VERSION ICON
make_installer() {
  local dir=$1 setup=$2 version=$3 icon=$4
  local list
  list="$(dirname "$setup")/installer-files.nsh"
  write_installer_file_list "$dir" "$list"
  makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DBUNDLE=$dir" "-DOUTFILE=$setup" "-DFILE_LIST=$list" "-DICON=$icon" \
    "$LOMVARA_ROOT/packaging/windows/installer.nsi"
}
