# lomvara-cli.exe and the core's tests for 64-bit Windows, cross-built with mingw-w64 and
# tested under Wine. Sourced after common.sh by scripts/test, scripts/windows-cli and
# scripts/windows (which adds the window on top).

# What the Windows CLI's build and its tests need (with cmake; the tests also take the Linux build):
# the compilers, Wine to run the .exe files, GoogleTest's sources to build it for Windows,
# and the JSON library's headers.
LOMVARA_WINDOWS_CLI_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest nlohmann-json3-dev)

# windows_cli_configure BUILD_DIR [extra cmake arguments...]
# -O2 rather than CMake's -O3: at -O3 GCC 12 warns falsely inside std::string's operator+
# (-Wrestrict, GCC bug 105329), and warnings are errors in CI.
windows_cli_configure() {
  local dir=$1; shift
  cmake -S "$LOMVARA_ROOT" -B "$dir" \
    -DCMAKE_TOOLCHAIN_FILE="$LOMVARA_ROOT/cmake/toolchain-mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DLOMVARA_BUILD_GUI=OFF -DLOMVARA_BUILD_BENCH=OFF "$@"
}

# windows_cli_build BUILD_DIR: lomvara-cli.exe alone, for a user; prints its path.
windows_cli_build() {
  local dir=$1
  windows_cli_configure "$dir" -DLOMVARA_BUILD_TESTS=OFF >&2
  cmake --build "$dir" --parallel "$(nproc)" --target lomvara-cli >&2
  echo "$dir/src/cli/lomvara-cli.exe"
}

# windows_cli_test BUILD_DIR LINUX_BUILD_DIR: builds the Windows CLI and the core's tests and
# runs them under Wine; the printer simulator and the CLI of the Linux build stand on the
# Linux side of the COM ports.
windows_cli_test() {
  local dir=$1 linux=$2
  windows_cli_configure "$dir" -DLOMVARA_WERROR=ON \
    -DLOMVARA_HOST_PRINTER_SIM="$linux/src/sim/lomvara-printer-sim" \
    -DLOMVARA_HOST_CLI="$linux/src/cli/lomvara-cli"
  cmake --build "$dir" --parallel "$(nproc)"
  ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 300
}
