# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

LOMVARA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Where builds keep what outlives a checkout: compiled objects (ccache) and Qt for Windows.
LOMVARA_CACHE=${LOMVARA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lomvara}

# Debian packages the window needs to be built and started (scripts/run), and the font the
# simulator draws its receipts in.
LOMVARA_PACKAGES=(
  build-essential cmake pkg-config ccache
  qt6-base-dev libgl-dev qt6-translations-l10n
  nlohmann-json3-dev
  unifont
)

# What the tests add (scripts/test): GoogleTest, gettext (msgfmt checks the catalogues), a display
# for the window and an X client library for the start-up benchmark, the packages' checks, clang
# for the fuzzers and the sanitizers' runtime, mingw-w64 and Wine for Windows, msitools for the
# MSI packages' tables, and for the Ansible collection's fleet of tills Ansible, sshd and ip
# (network namespaces).
LOMVARA_TEST_PACKAGES=(
  libgtest-dev libgmock-dev gettext
  xvfb xauth libxcb1-dev desktop-file-utils dpkg-dev
  clang libclang-rt-14-dev
  lintian devscripts blhc
  gcc-mingw-w64-x86-64-posix wine wine64
  wixl msitools
  ansible-core openssh-server openssh-client iproute2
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

# Every build of the scripts compiles through ccache when it is there, with one cache outside
# the repository: worktrees, fresh clones and CI runs on the same machine reuse each other's
# objects. Paths are hashed relative to the checkout, so two checkouts hit the same entries.
LOMVARA_LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$LOMVARA_CACHE/ccache}
  export CCACHE_BASEDIR=$LOMVARA_ROOT
  # Debug information then names the checkout that compiled first; the tests do not read it.
  export CCACHE_NOHASHDIR=1
  LOMVARA_LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# configure_and_build BUILD_DIR [extra cmake arguments...]
configure_and_build() {
  local dir=$1; shift
  cmake -S "$LOMVARA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LOMVARA_LAUNCHER[@]}" "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
