#!/usr/bin/env bash
# The phone's native libraries for every ABI the app ships, with the Android NDK's toolchain,
# each into DEPS_DIR/<abi>/ (what android/app/build.gradle's blaze.depsDir names).
# Usage: android/deps/build-android.sh NDK_DIR DEPS_DIR [ABI...]
#   (default ABIs: arm64-v8a armeabi-v7a x86_64; cmake 3.20 or later and ninja on PATH)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 NDK_DIR DEPS_DIR [ABI...]" >&2; exit 2; }
NDK="$(realpath "$1")"
DEPS="$(mkdir -p "$2" && realpath "$2")"
shift 2
ABIS=("$@")
[ ${#ABIS[@]} -gt 0 ] || ABIS=(arm64-v8a armeabi-v7a x86_64)
HERE="$(cd "$(dirname "$0")" && pwd)"
[ -f "$NDK/build/cmake/android.toolchain.cmake" ] || { echo "$NDK is not an NDK" >&2; exit 1; }
for abi in "${ABIS[@]}"; do
  echo "-- $abi"
  cmake -S "$HERE" -B "$DEPS/build/$abi" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$NDK/build/cmake/android.toolchain.cmake" \
    -DANDROID_ABI="$abi" -DANDROID_PLATFORM=android-21 -DANDROID_STL=c++_shared \
    -DBLAZE_DEPS_PREFIX="$DEPS/$abi"
  cmake --build "$DEPS/build/$abi"
done
