# Qt 6 for 64-bit Windows, built once from Debian's own qt6-base source with mingw-w64 and kept
# in a cache outside the repository. Sourced by scripts/windows after common.sh.
#
# Debian ships no Qt for mingw-w64. Building the same source version as the host tools in
# qt6-base-dev-tools lets the cross build use Debian's moc, rcc and uic (QT_HOST_PATH).

# Beside the CLI's packages: what building Qt, packaging the window and its tests under Wine
# (a display, window titles, the icon, the zip and the installer) need.
LOMVARA_WINDOWS_PACKAGES=(
  mingw-w64 ninja-build dpkg-dev qt6-base-dev-tools qt6-translations-l10n
  xvfb xauth x11-utils imagemagick zip unzip nsis
)

# Only what the window needs. tabletevent: Debian's source leaves out the Wacom header the
# Windows plugin includes. dynamicgl: with OpenGL off, 6.4's Windows plugin builds only without
# it too. The libraries Qt can bundle are bundled, so the DLLs need nothing beyond Windows.
WINDOWS_QT_SWITCHES=(
  -DBUILD_SHARED_LIBS=ON
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
)

windows_qt_source_version() {
  dpkg-query -W -f='${source:Version}' qt6-base-dev-tools
}

# The cache key changes with the source version, the switches and the toolchain file, so a
# changed recipe never reuses an old build.
windows_qt_prefix() {
  local toolchain="$LOMVARA_ROOT/cmake/toolchain-mingw-w64-x86_64.cmake"
  local hash
  hash=$({ printf '%s\n' "${WINDOWS_QT_SWITCHES[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
  echo "$LOMVARA_CACHE/qt-$(windows_qt_source_version)-mingw64-$hash"
}

# Written last, after a successful install: a prefix without it is a half-built cache.
windows_qt_marker() {
  echo "$1/.lomvara-complete"
}

windows_qt_present() {
  windows_qt_source_version >/dev/null 2>&1 && [ -f "$(windows_qt_marker "$(windows_qt_prefix)")" ]
}

# Downloads Debian's qt6-base source of the given version into DIR through a private apt
# configuration, so the system's /etc/apt is never touched.
fetch_qt_source() {
  local version=$1 dir=$2
  local apt="$LOMVARA_CACHE/apt"
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/sources.list.d" "$dir"
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat >"$apt/sources.list" <<EOF
deb-src http://deb.debian.org/debian $suite main
deb-src http://deb.debian.org/debian $suite-updates main
deb-src http://deb.debian.org/debian-security $suite-security main
EOF
  local options=(
    -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists"
    -o "Dir::Cache=$apt"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  )
  # As root apt cannot hand the download to its unprivileged user in a private folder.
  [ "$(id -u)" -eq 0 ] && options+=(-o APT::Sandbox::User=root)
  apt-get "${options[@]}" update -q &&
    (cd "$dir" && apt-get "${options[@]}" source -q "qt6-base=$version")
}

# The source goes once Qt is installed; what the bundle must ship from it stays in the cache:
# Qt's licence texts, Debian's copyright file and those of the libraries Qt bundles.
keep_qt_licences() {
  local source=$1 dest=$2
  mkdir -p "$dest/3rdparty" &&
  cp -r "$source/LICENSES/." "$dest/" &&
  cp "$source/debian/copyright" "$dest/debian-copyright" &&
  (cd "$source/src/3rdparty" &&
    find . -maxdepth 2 \( -iname '*licen*' -o -iname 'copying*' -o -name qt_attribution.json \) \
      -exec cp --parents {} "$dest/3rdparty/" \;)
}

# Makes sure the cache holds a complete Qt for Windows, building it when it does not. The
# build tree stays beside the prefix until the install succeeds, so an interrupted build
# resumes where it stopped. Every step is checked here: callers' `set -e` does not reach
# into command substitutions and conditions.
ensure_windows_qt() {
  local prefix version work source
  prefix=$(windows_qt_prefix) || return 1
  [ -f "$(windows_qt_marker "$prefix")" ] && return 0
  version=$(windows_qt_source_version) || return 1
  work="$prefix.work"
  echo "Building Qt $version for Windows into $prefix (once; about 35 minutes on 2 cores)"
  rm -rf "$prefix"
  if [ ! -f "$work/source/.complete" ]; then
    rm -rf "$work/source"
    fetch_qt_source "$version" "$work/source" || return 1
    touch "$work/source/.complete"
  fi
  source=$(find "$work/source" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -1)
  [ -n "$source" ] || return 1
  cmake -S "$source" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$LOMVARA_ROOT/cmake/toolchain-mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${WINDOWS_QT_SWITCHES[@]}" || return 1
  nice -n 19 ninja -C "$work/build" -j "${LOMVARA_QT_JOBS:-$(nproc)}" || return 1
  nice -n 19 ninja -C "$work/build" install || return 1
  keep_qt_licences "$source" "$prefix/licenses" || return 1
  echo "$version" >"$(windows_qt_marker "$prefix")" || return 1
  rm -rf "$work"
}
