#!/usr/bin/env bash
# Installs the Debian packages blaze needs to build, run and test (only what is missing).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libbox2d-dev libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libcurl4-openssl-dev libpng-dev libsqlite3-dev sqlite3
  fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev default-jdk-headless
  libcpp-httplib-dev clang libclang-rt-14-dev xdg-utils
  libssl-dev ca-certificates libxml2-utils libcli11-dev nlohmann-json3-dev
  desktop-file-utils appstream dpkg-dev file
  xvfb xauth xdotool x11-utils evilwm
  # tools/assetgen: cairo and pango draw, lame encodes the MP3, the pictures' text is IPAGothic
  # and DejaVu Sans (the regenerated files are compared byte for byte with the checked-in ones)
  libcairo2-dev libpango1.0-dev lame fonts-ipafont-gothic fonts-dejavu-core
  # the Android project checks: aapt packs the manifest and resources against framework-res.apk
  aapt android-framework-res
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
