#!/usr/bin/env bash
# The game on 64-bit ARM, to the bit: builds the game program and the phone library for aarch64
# (Debian's cross compiler and arm64 packages, Box2D from its pinned source by android/deps,
# Release, warnings as errors, --no-undefined), then plays the twenty replays under
# qemu-aarch64-static and on this machine's x86-64 build. Each replay must reach its goal,
# with the same trace on both, and the player body's exact position and velocity (the bits of
# its floats, BLAZE_TRACE_BODIES=1) must be the same on every frame.
# Usage: tools/arm64-check.sh HOST_BUILD_DIR [ARM_BUILD_DIR]     (HOST_BUILD_DIR holds blaze)
set -euo pipefail
cd "$(dirname "$0")/.."
HOST_BLAZE="$(realpath "$1")/blaze"
ARM="${2:-build-arm}"
JOBS="${JOBS:-$(nproc)}"
[ -x "$HOST_BLAZE" ] || { echo "no $HOST_BLAZE" >&2; exit 1; }
command -v qemu-aarch64-static >/dev/null || { echo "qemu-aarch64-static is missing" >&2; exit 1; }
# qemu must find the arm64 loader of libc6:arm64 itself: with QEMU_LD_PREFIX the cross
# package's loader meets a libc of another release and every fork() hangs.
unset QEMU_LD_PREFIX
TOOLCHAIN="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake"

echo "-- Box2D for aarch64 from its pinned source"
cmake -S android/deps -B "$ARM/deps" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DBLAZE_DEPS_ONLY=box2d -DBLAZE_DEPS_JOBS="$JOBS" -DBLAZE_DEPS_PREFIX="$PWD/$ARM/prefix" >/dev/null
cmake --build "$ARM/deps"
echo "-- the game program and the phone library for aarch64"
cmake -S . -B "$ARM" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
  -DBLAZE_WERROR=ON -DBLAZE_TESTS=OFF -DCMAKE_PREFIX_PATH="$PWD/$ARM/prefix" >/dev/null
grep -q "^box2d_DIR:PATH=$PWD/$ARM/prefix/" "$ARM/CMakeCache.txt" ||
  { echo "Box2D was not taken from $ARM/prefix" >&2; exit 1; }
cmake --build "$ARM" -j "$JOBS" --target blaze blaze_native

LIB="$ARM/jni/libblaze.so"
exports=$(aarch64-linux-gnu-nm -D --defined-only "$LIB" | awk '{ print $3 }' | sort | tr '\n' ' ')
if [ "$exports" != "JNI_OnLoad SDL_main " ]; then
  echo "$LIB exports: $exports(only JNI_OnLoad and SDL_main)" >&2; exit 1
fi
echo "-- $LIB exports only JNI_OnLoad and SDL_main"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
play() {  # OUT BLAZE... : one replay offscreen, in a data directory of its own
  local out="$1"; shift
  local data; data="$(mktemp -d -p "$WORK")"
  "$@" --offscreen --seed 1 --icon-server http://127.0.0.1:9 --data-dir "$data" --trace \
    > "$out" 2>/dev/null || echo "exit $?" >> "$out"
}
export SDL_AUDIODRIVER=dummy
failed=0
for n in $(seq 1 20); do
  nn=$(printf %02d "$n")
  args=(--round "$n" --script "replays/round$nn.script")
  play "$WORK/x86-$nn.trace" "$HOST_BLAZE" "${args[@]}"
  BLAZE_TRACE_BODIES=1 play "$WORK/x86-bodies-$nn.trace" "$HOST_BLAZE" "${args[@]}"
  BLAZE_TRACE_BODIES=1 play "$WORK/arm-bodies-$nn.trace" qemu-aarch64-static "$ARM/blaze" "${args[@]}"
  goal=$(grep -n -m1 '"power32.wav"' "$WORK/arm-bodies-$nn.trace" | cut -d: -f1 || true)
  miss=$(grep -n -m1 '"fm007.wav"' "$WORK/arm-bodies-$nn.trace" | cut -d: -f1 || true)
  bodies=$(grep -c '"type":"body"' "$WORK/arm-bodies-$nn.trace" || true)
  verdict="ok"
  if [ -z "$goal" ] || { [ -n "$miss" ] && [ "$miss" -lt "$goal" ]; }; then
    verdict="does not reach its goal on aarch64"
  elif ! grep -v '"type":"body"' "$WORK/x86-bodies-$nn.trace" | cmp -s - "$WORK/x86-$nn.trace"; then
    verdict="the body dump changes the x86-64 trace"
  elif [ "$bodies" -lt 100 ]; then
    verdict="only $bodies body states traced"
  elif ! cmp -s "$WORK/x86-bodies-$nn.trace" "$WORK/arm-bodies-$nn.trace"; then
    first=$(diff "$WORK/x86-bodies-$nn.trace" "$WORK/arm-bodies-$nn.trace" | sed -n 2p | cut -c1-160)
    verdict="differs from x86-64: $first"
  fi
  echo "round $nn: $verdict (goal at trace line $goal, $bodies body states)"
  [ "$verdict" = "ok" ] || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "aarch64 and x86-64 differ" >&2; exit 1
fi
echo "-- all twenty replays reach their goals on aarch64, bit-identical to x86-64"
