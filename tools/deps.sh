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
  desktop-file-utils appstream dpkg-dev file lintian
  xvfb xauth xdotool x11-utils evilwm openbox
  # the window tests and bench/desktop.sh read the frames that reach a window (Damage)
  libxdamage-dev
  # tools/assetgen: cairo and pango draw, lame encodes the MP3, the pictures' text is IPAGothic
  # and DejaVu Sans (the regenerated files are compared byte for byte with the checked-in ones)
  libcairo2-dev libpango1.0-dev lame fonts-ipafont-gothic fonts-dejavu-core
  # the phone builds' checks: Android's jni.h and log.h, the aarch64 cross compiler, qemu
  android-libnativehelper-dev android-liblog-dev g++-aarch64-linux-gnu qemu-user-static
  # the Android project checks: aapt packs the manifest and resources against framework-res.apk
  aapt android-framework-res
)
# The aarch64 build (tools/arm64-check.sh): Debian's arm64 libraries beside the amd64 ones
# (multiarch). This set removes nothing (libjack-jackd2-dev:arm64 would remove the amd64
# libjack-dev); Box2D comes from its pinned source, not libbox2d-dev:arm64.
ARM64_PACKAGES=(
  libsdl2-dev:arm64 libsdl2-image-dev:arm64 libsdl2-mixer-dev:arm64 libsdl2-ttf-dev:arm64
  libsqlite3-dev:arm64 libcurl4-openssl-dev:arm64 libpng-dev:arm64 libfontconfig-dev:arm64
  libjack-dev:arm64
)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# Installs what is missing of a list (the amd64 set first, then the arm64 one, as measured).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
install_missing "${PACKAGES[@]}"
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
fi
install_missing "${ARM64_PACKAGES[@]}"
