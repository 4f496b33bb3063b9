#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into their own build directory and runs each one for
# a bounded time on its corpus. Exits non-zero when a fuzzer finds a crash, a leak or a
# failed check (the input is left in the build directory as crash-* / leak-*).
#
#   fuzz/run.sh [SECONDS] [FUZZER...]     SECONDS per fuzzer, default 30 (or $FUZZ_SECONDS)
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_JOBS (parallel build jobs).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
seconds="${1:-${FUZZ_SECONDS:-30}}"
shift || true
fuzzers=("$@")
if [ ${#fuzzers[@]} -eq 0 ]; then
  fuzzers=(fuzz_split fuzz_script fuzz_iconad_list fuzz_icon_picture)
fi
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${FUZZ_JOBS:-$(nproc)}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (apt-get install clang)" >&2
  exit 2
fi

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBLAZE_SANITIZE=ON -DBLAZE_FUZZ=ON -DBLAZE_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 2; }
cmake --build "$build" -j "$jobs" --target "${fuzzers[@]}"

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

declare -A dict=([fuzz_script]=script.dict [fuzz_iconad_list]=list.dict)
failed=()
for f in "${fuzzers[@]}"; do
  name="${f#fuzz_}"
  seeds="$here/corpus/$name"
  # New inputs go to a scratch directory, so the corpus in the repository stays as written.
  work="$build/corpus-$name"
  mkdir -p "$work"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$build/$f-")
  if [ -n "${dict[$f]:-}" ]; then args+=(-dict="$here/${dict[$f]}"); fi
  echo "== $f for ${seconds}s"
  if (cd "$build" && "./fuzz/$f" "${args[@]}" "$work" "$seeds"); then
    echo "== $f: no crash"
  else
    echo "== $f: FAILED (see $build/$f-*)" >&2
    failed+=("$f")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#fuzzers[@]} fuzzers failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all ${#fuzzers[@]} fuzzers ran ${seconds}s without a crash"
