#!/bin/sh
# Builds the asset generator and redraws every picture and sound into
# Resources/Retina and Resources/normal (the English pictures into Resources/en), and the app icons into dist/icons and
# android/app/res (the phone's launcher icons). The
# output is deterministic, so a rerun without changes to the generator leaves
# the files as they are.
#   tools/assetgen/run.sh [BUILD_DIR]      (default: build/assetgen)
# Needs cmake, a C++17 compiler, libcairo2-dev, libpango1.0-dev,
# fonts-ipafont-gothic, fonts-dejavu-core and lame (tools/deps.sh installs them).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/assetgen}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target assetgen -j"$(nproc 2>/dev/null || echo 2)"
"$build/assetgen" "$root/Resources"
mkdir -p "$root/dist/icons"
"$build/assetgen" --icons "$root/dist/icons/hicolor"
"$build/assetgen" --android-icons "$root/android/app/res"
echo "assets written to $root/Resources/Retina, $root/Resources/normal, $root/Resources/en, $root/dist/icons and $root/android/app/res"
