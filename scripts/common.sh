# Shared by scripts/run and scripts/test: installs what is missing and builds.
set -euo pipefail

VELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export VELMORA_ROOT
VELMORA_APP_ID=com.velmorasalon.desktop

DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libwebkit2gtk-4.1-dev libsqlite3-dev libssl-dev libcrypt-dev nlohmann-json3-dev
  libdouble-conversion-dev libcurl4-openssl-dev libbrotli-dev libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth chromium
  clang libclang-rt-14-dev libicu-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing_packages() {
  local missing=()
  local pkg
  for pkg in "${DEBIAN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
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
