#!/usr/bin/env bash
# The phone build proven without a phone: the host's compilers stand in for the Android NDK
# (cmake/toolchains/host-standin.cmake: every find confined to the find roots, as the NDK's
# toolchain confines them to its sysroot). Builds the phone's libraries from their pinned
# sources (android/deps) into one prefix, configures the game with the arguments
# android/app/build.gradle gives CMake (and its dependency look-up, AndroidDependencies.cmake),
# and links libblaze.so against that prefix alone with --no-undefined. The library must export
# JNI_OnLoad and SDL_main and nothing else, and leave nothing unresolved (ldd -r).
# Code under __ANDROID__ is not part of this host link (the android_headers test compiles it).
# Usage: tools/phone-standin.sh [BUILD_DIR]        (default build-standin; the libraries are
#        built once and reused while their sources and build files are unchanged)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="$(mkdir -p "${1:-build-standin}" && realpath "${1:-build-standin}")"
JOBS="${JOBS:-$(nproc)}"
TOOLCHAIN="$PWD/cmake/toolchains/host-standin.cmake"
# What Gradle's ANDROID_ABI would be for this machine's CPU.
case "$(uname -m)" in
  x86_64) ABI=x86_64 ;; aarch64) ABI=arm64-v8a ;; *) echo "no Android ABI for $(uname -m)" >&2; exit 1 ;;
esac
DEPS="$OUT/deps-prefix"

echo "-- the phone's libraries from their pinned sources, into $DEPS/$ABI"
cmake -S android/deps -B "$OUT/deps" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DANDROID_ABI="$ABI" -DBLAZE_DEPS_ZLIB=ON -DBLAZE_DEPS_JOBS="$JOBS" \
  -DBLAZE_DEPS_PREFIX="$DEPS/$ABI" >/dev/null
cmake --build "$OUT/deps" -j "$JOBS"

# The CMake arguments of android/app/build.gradle, with Gradle's expressions for the two paths
# replaced by theirs here; an argument this script does not know stops it (keep the two in step).
gradle_args=()
while IFS= read -r arg; do
  case "$arg" in
    -DBLAZE_ANDROID_DEPS=*) gradle_args+=("-DBLAZE_ANDROID_DEPS=$DEPS") ;;
    -DCMAKE_PROJECT_blaze_INCLUDE=*) gradle_args+=("-DCMAKE_PROJECT_blaze_INCLUDE=$PWD/android/AndroidDependencies.cmake") ;;
    *'$'*) echo "android/app/build.gradle: an argument this check cannot stand in for: $arg" >&2; exit 1 ;;
    *) gradle_args+=("$arg") ;;
  esac
done < <(awk '/arguments /{on=1} on{print} on && !/,[ \t]*$/{exit}' android/app/build.gradle |
         grep -o "[\"']-D[^\"']*[\"']" | tr -d "\"'")
[ ${#gradle_args[@]} -gt 0 ] || { echo "no CMake arguments found in android/app/build.gradle" >&2; exit 1; }
echo "-- the game, configured as Gradle configures it: ${gradle_args[*]}"

# What the phone build needs and android/deps does not build would be taken from this machine,
# named here and allowed alone on the link line (CURL, CLI11). None: the phone's https goes
# through the platform and it reads no command line.
HOST_STANDINS=()
host_args=()
for pkg in "${HOST_STANDINS[@]}"; do
  case "$pkg" in
    CURL) host_args+=(-DCURL_LIBRARY="$(gcc -print-file-name=libcurl.so)"
                      -DCURL_INCLUDE_DIR=/usr/include/"$(gcc -dumpmachine)") ;;
    CLI11) host_args+=(-DCLI11_DIR=/usr/share/cmake/CLI11) ;;
  esac
done
[ ${#HOST_STANDINS[@]} -eq 0 ] || echo "-- not yet from the prefix but from this machine: ${HOST_STANDINS[*]}"

# What Gradle adds of its own for each ABI, the NDK's toolchain replaced by the stand-in.
GAME="$OUT/game-$ABI"
cmake -S . -B "$GAME" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DANDROID_ABI="$ABI" \
  -DANDROID_PLATFORM=android-21 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLAZE_WERROR=ON \
  -DCMAKE_LIBRARY_OUTPUT_DIRECTORY="$GAME/lib/$ABI" "${gradle_args[@]}" "${host_args[@]}" >/dev/null
cmake --build "$GAME" -j "$JOBS" --target blaze_native

# Where Gradle packs it from: the CMAKE_LIBRARY_OUTPUT_DIRECTORY it gives.
LIB="$GAME/lib/$ABI/libblaze.so"
[ -f "$LIB" ] || { echo "no $LIB" >&2; exit 1; }
# Every library on the link line is the project's own, the prefix's, or the C runtime's.
link=$(ninja -C "$GAME" -t commands blaze_native | tail -n 1)
allowed='-l(c|m|dl|pthread|rt|log|android)'
for pkg in "${HOST_STANDINS[@]}"; do
  [ "$pkg" = CURL ] && allowed="$allowed|/.*/libcurl\.so(\.[0-9]+)*"
done
outside=$(tr ' ' '\n' <<<"$link" | grep -E '^/.*\.(a|so)(\.[0-9]+)*$|^-l' | grep -v "^$DEPS/\|^$GAME/" |
          grep -vxE -- "$allowed" || true)
if [ -n "$outside" ]; then
  echo "libblaze.so links what is not in $DEPS: $outside" >&2; exit 1
fi
exports=$(nm -D --defined-only "$LIB" | awk '{ print $3 }' | sort | tr '\n' ' ')
[ "$exports" = "JNI_OnLoad SDL_main " ] ||
  { echo "$LIB exports: $exports(only JNI_OnLoad and SDL_main)" >&2; exit 1; }
unresolved=$(LD_LIBRARY_PATH="$DEPS/$ABI/lib" ldd -r "$LIB" 2>&1 | grep -E "undefined symbol|not found" || true)
[ -z "$unresolved" ] || { echo "$LIB: $unresolved" >&2; exit 1; }
also=""
[ ${#HOST_STANDINS[@]} -eq 0 ] || also=" (and, from this machine, ${HOST_STANDINS[*]})"
echo "-- $LIB links with --no-undefined against $DEPS/$ABI$also, exports only JNI_OnLoad and SDL_main, nothing unresolved"
