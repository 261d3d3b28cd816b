#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev
  libwxgtk3.2-dev libcpprest-dev libboost-dev libboost-system-dev libssl-dev openssl
  libmbedtls-dev libfido2-dev libcbor-dev libpsl-dev libicu-dev libp11-kit-dev softhsm2
  libengine-pkcs11-openssl opensc xvfb xdotool imagemagick x11-apps python3 python3-xlib
  clang clang-format libclang-rt-14-dev llvm
  xdg-utils desktop-file-utils curl
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
