# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

LOMVARA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests and the window need.
LOMVARA_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  libgtest-dev libgmock-dev nlohmann-json3-dev
  xvfb xauth desktop-file-utils dpkg-dev
  clang libclang-rt-14-dev
  lintian devscripts blhc
  gcc-mingw-w64-x86-64-posix wine wine64
)

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# ensure_build_deps SOURCE_DIR: what debian/control asks to build the packages without tests.
ensure_build_deps() {
  (cd "$1" && dpkg-checkbuilddeps -Pnocheck 2>/dev/null) && return 0
  echo "Installing the build dependencies of the Debian packages"
  apt_get update -q
  apt_get build-dep -y -q --no-install-recommends -P nocheck "$1"
}

apt_get() {
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}

# configure_and_build BUILD_DIR [extra cmake arguments...]
configure_and_build() {
  local dir=$1; shift
  cmake -S "$LOMVARA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
