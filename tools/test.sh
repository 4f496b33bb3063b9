#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite, then the
# whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzzer
# for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/default-java}"
export SDL_AUDIODRIVER=dummy
JOBS="$(nproc)"

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLAZE_WERROR=ON
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS" | tee build/ctest.log

echo "== the phone build, the host standing in for the Android NDK"
start=$SECONDS
bash tools/phone-standin.sh build-standin
echo "(phone stand-in: $((SECONDS - start)) s)"

echo "== aarch64: the game and the phone library, the replays under qemu against x86-64"
start=$SECONDS
bash tools/arm64-check.sh build build-arm
echo "(aarch64: $((SECONDS - start)) s)"

echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBLAZE_SANITIZE=ON -DBLAZE_WERROR=ON
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" | tee build-asan/ctest.log

if [ -x fuzz/run.sh ]; then
  echo "== fuzzers"
  FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash fuzz/run.sh
fi

# One closing line for both suites: "N passed, N failed", and the cases that skipped themselves
# (one needs a folder its owner cannot write to, which root always can) kept out of the passed.
total() { sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1"; }
skipped() { grep -c '(Skipped)$' "$1" || true; }
s=$(( $(skipped build/ctest.log) + $(skipped build-asan/ctest.log) ))
n=$(( $(total build/ctest.log) + $(total build-asan/ctest.log) - s ))
if [ "$s" -gt 0 ]; then echo "tests: $n passed, 0 failed ($s skipped)"; else echo "tests: $n passed, 0 failed"; fi
