# Shared by scripts/run and scripts/test: installs the Debian packages the program needs, only those missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# TALVORA_JOBS lets several builds share one machine.
JOBS="${TALVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"

RUNTIME_PACKAGES=(
  cmake g++ make pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  libsqlite3-dev libzip-dev libssl-dev libxmlsec1-dev libcurl4-openssl-dev libpq-dev
  fonts-liberation fonts-liberation2 fonts-dejavu-core ca-certificates
)
TEST_PACKAGES=(postgresql poppler-utils xmlsec1 openssl)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# Configures once and then only builds what changed.
build() {
  local dir="$1" type="$2"
  shift 2
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    # ccache makes a rebuild after a branch switch or in a second checkout cost what changed.
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  fi
  cmake --build "$dir" -j"$JOBS"
}
