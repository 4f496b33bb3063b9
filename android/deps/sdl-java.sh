#!/usr/bin/env bash
# SDL's Java activity and helpers (org.libsdl.app) from the same SDL release as the native
# libSDL2.so that android/deps builds: SDL refuses to start when the two differ in version.
# Unpacks android-project/app/src/main/java/org/libsdl/app/ of the pinned archive, checked by
# its hash, into OUT_DIR/org/libsdl/app/.
# Usage: android/deps/sdl-java.sh OUT_DIR
#   The archive is SDL2-2.32.8.tar.gz of $BLAZE_VENDOR_DIR, else of the first shared/vendor/
#   beside the repository or a folder above it.
set -euo pipefail
ARCHIVE_NAME=SDL2-2.32.8.tar.gz
TOP=SDL2-2.32.8
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
OUT="$1"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
vendor="${BLAZE_VENDOR_DIR:-}"
if [ -z "$vendor" ]; then
  dir="$repo"
  while [ "$dir" != "/" ]; do
    dir="$(dirname "$dir")"
    if [ -f "$dir/shared/vendor/SHA256SUMS" ]; then vendor="$dir/shared/vendor"; break; fi
  done
fi
[ -n "$vendor" ] && [ -f "$vendor/$ARCHIVE_NAME" ] ||
  { echo "no $ARCHIVE_NAME: set BLAZE_VENDOR_DIR to the folder of the pinned archives" >&2; exit 1; }
(cd "$vendor" && grep " $ARCHIVE_NAME\$" SHA256SUMS | sha256sum -c --quiet -) ||
  { echo "$vendor/$ARCHIVE_NAME does not match its hash in SHA256SUMS" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tar -xzf "$vendor/$ARCHIVE_NAME" -C "$work" "$TOP/android-project/app/src/main/java/org/libsdl/app"
mkdir -p "$OUT/org/libsdl"
rm -rf "$OUT/org/libsdl/app"
cp -r "$work/$TOP/android-project/app/src/main/java/org/libsdl/app" "$OUT/org/libsdl/app"
echo "$(ls "$OUT/org/libsdl/app" | wc -l) files of SDL 2.32.8's Java sources in $OUT/org/libsdl/app"
