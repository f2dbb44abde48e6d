#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build and test Vantor. Packages
# already present are left alone, so on a prepared machine this is a no-op
# that needs neither root nor the network.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=(
  qtbase5-dev libqt5opengl5-dev
  libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev
  cmake g++ make
  clang libclang-rt-14-dev libomp-14-dev
  zlib1g-dev libpng-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  stress-ng pngcheck
  gifsicle imagemagick python3-pil
  xvfb xauth xxd x11-utils
  desktop-file-utils appstream appstream-util man-db dpkg-dev ninja-build lintian
)

missing=()
for pkg in "${packages[@]}"; do
  # A removed package keeps a dpkg record ("deinstall ok config-files"), so
  # the exit status of dpkg -s alone is not enough.
  if ! dpkg -s "$pkg" 2>/dev/null | grep -q '^Status: install ok installed$'; then
    missing+=("$pkg")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

# env rather than a plain assignment: sudo drops the caller's environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
