# Shared by scripts/run and scripts/test: installs what is missing and builds.
set -euo pipefail

VELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export VELMORA_ROOT
VELMORA_APP_ID=com.velmorasalon.desktop

# What building and running need. Packages are installed without the ones they merely
# recommend; the few recommended ones that are truly needed are named in the lists.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libsqlite3-dev libssl-dev libcrypt-dev nlohmann-json3-dev
  libdouble-conversion-dev libcurl4-openssl-dev libbrotli-dev libcpp-httplib-dev libicu-dev
  # Recommended by libcurl and nodejs: the certificate authorities that HTTPS to the cloud
  # service, the update server and the npm registry is checked against.
  ca-certificates
)
# What the tests add: test and benchmark frameworks, a display and a browser for the end-to-end
# and desktop tests, the sqlite3 shell that fills their data folders, clang and its runtime for
# the fuzz targets.
TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth chromium sqlite3
  clang libclang-rt-14-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing_packages PACKAGE...: installs those not installed yet, plus node and npm
# when either command is missing.
install_missing_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
}

# Configures and builds everything (the interface included) with the given
# preset and any extra cache settings.
build_all() {
  local preset=$1
  shift
  cmake --preset "$preset" -S "$VELMORA_ROOT" "$@" >/dev/null
  cmake --build --preset "$preset"
}
