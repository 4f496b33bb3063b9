#!/usr/bin/env bash
# Runs the benchmarks of docs/performance.md the way its figures were taken: pinned to one
# core, medians of repetitions, in a RelWithDebInfo build. Prints the medians (and the
# physics-in-play counters per round).
#   bench/run.sh [BUILD_DIR] [CORE] [REPETITIONS]     (defaults: build, 2, 5)
set -euo pipefail
BUILD="${1:-build}"
CORE="${2:-2}"
REPS="${3:-5}"
OPTS=(--benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true)
run() {  # PROGRAM FILTER
  taskset -c "$CORE" "$BUILD/$1" --benchmark_filter="$2" "${OPTS[@]}" 2>/dev/null | grep -E '_median|^Benchmark|^-'
}
run bench/game/bench_rounds 'BM_RoundFrame/20$|BM_DrawFrame/20$|BM_BuildRound/(1|20)$|BM_Launch$'
run bench/game/bench_rounds 'BM_PhysicsInPlay/'
run bench/bench_engine 'BM_FrameWith300Sprites|BM_Screenshot'
