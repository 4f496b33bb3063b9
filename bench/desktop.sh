#!/usr/bin/env bash
# The desktop program's launch and idle figures beside a bare one-picture SDL program
# (docs/performance.md): both under an Xvfb of their own with no window manager and software GL,
# alternating, measured from outside (build/bench/game/desktop_figures). Not pinned unless CORES
# is given (a taskset list, which the X server shares).
#   bench/desktop.sh [BUILD_DIR] [CORES|all] [ARGS...]     (defaults: build, all; ARGS go to desktop_figures)
# WM=evilwm (or openbox) runs that window manager in the server first.
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
CORES="${2:-all}"
shift $(( $# > 2 ? 2 : $# ))
HERE="$(cd "$(dirname "$0")/.." && pwd)"
PIN=()
[ "$CORES" = all ] || PIN=(taskset -c "$CORES")
# The window manager, if any, ends with the server.
INNER='if [ -n "$WM" ]; then "$WM" >/dev/null 2>&1 & sleep 0.5; fi; exec "$@"'
WM="${WM:-}" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c "$INNER" desktop \
  "${PIN[@]}" "$BUILD/bench/game/desktop_figures" "$BUILD/blaze" "$BUILD/bench/game/one_picture" \
  "$HERE/Resources/Retina/title_back.png" "$@"
