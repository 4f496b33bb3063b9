#!/bin/sh
# A benchmark program still measures what it names: every benchmark the filter picks runs
# (one short pass each) and none reports an error (a view that does not open, a screenshot not
# written, a replay that misses the goal).
#   check_runs.sh PROGRAM FILTER
set -u
out=$("$1" --benchmark_filter="$2" --benchmark_min_time=0.001 2>/dev/null)
status=$?
printf '%s\n' "$out"
[ "$status" = 0 ] || { echo "$1 exited with $status" >&2; exit 1; }
if printf '%s\n' "$out" | grep -q 'ERROR OCCURRED'; then
  echo "a benchmark reported an error" >&2
  exit 1
fi
printf '%s\n' "$out" | grep -q '^BM_' || { echo "no benchmark matched '$2'" >&2; exit 1; }
