# Builds for 64-bit Windows, cross-built with mingw-w64 and tested under Wine: the CLI and the
# core's tests without Qt, or everything with the window once Qt for Windows is in the cache
# (scripts/lib/windows-qt.sh). Sourced after common.sh by scripts/test, scripts/windows-cli
# and scripts/windows.

# What the Windows CLI's build and its tests need (with cmake; the tests also take the Linux build):
# the compilers, Wine to run the .exe files, GoogleTest's sources to build it for Windows,
# and the JSON library's headers.
LOMVARA_WINDOWS_CLI_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest nlohmann-json3-dev)

# windows_configure BUILD_DIR cli|window [extra cmake arguments...]
# window: with Qt from the cache, through its qt-cmake. Qt's own toolchain file chains to ours;
# naming ours here keeps the cache usable from any checkout, not only the one that built it.
# -O2 rather than CMake's -O3: at -O3 GCC 12 warns falsely inside std::string's operator+
# (-Wrestrict, GCC bug 105329), and warnings are errors in CI.
windows_configure() {
  local dir=$1 kind=$2; shift 2
  local toolchain="$LOMVARA_ROOT/cmake/toolchain-mingw-w64-x86_64.cmake"
  local configure=(cmake "-DCMAKE_TOOLCHAIN_FILE=$toolchain" -DLOMVARA_BUILD_GUI=OFF)
  if [ "$kind" = window ]; then
    configure=("$(windows_qt_prefix)/bin/qt-cmake" "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$toolchain")
  fi
  "${configure[@]}" -S "$LOMVARA_ROOT" -B "$dir" "${LOMVARA_LAUNCHER[@]}" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DLOMVARA_BUILD_BENCH=OFF "$@"
}

# The Linux build's printer simulator and CLI stand on the Linux side of the COM ports.
windows_host_programs() {
  local linux=$1
  echo "-DLOMVARA_HOST_PRINTER_SIM=$linux/src/sim/lomvara-printer-sim"
  echo "-DLOMVARA_HOST_CLI=$linux/src/cli/lomvara-cli"
}

# windows_cli_build BUILD_DIR: lomvara-cli.exe alone, for a user; prints its path.
windows_cli_build() {
  local dir=$1
  windows_configure "$dir" cli -DLOMVARA_BUILD_TESTS=OFF >&2
  cmake --build "$dir" --parallel "$(nproc)" --target lomvara-cli >&2
  echo "$dir/src/cli/lomvara-cli.exe"
}

# windows_test BUILD_DIR LINUX_BUILD_DIR cli|window: builds for Windows with the tests and runs
# them under Wine against printers of the Linux build.
windows_test() {
  local dir=$1 linux=$2 kind=$3
  local host
  mapfile -t host < <(windows_host_programs "$linux")
  windows_configure "$dir" "$kind" -DLOMVARA_WERROR=ON -DLOMVARA_BUILD_TESTS=ON "${host[@]}"
  cmake --build "$dir" --parallel "$(nproc)"
  ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 300
}
