#!/usr/bin/env bash
# The frame figures of a real window (docs/performance.md): round 1 played to the goal and its
# scene change, in a window of the desktop's default size, under an Xvfb of its own with
# software GL, pinned to one core.
#   bench/window.sh [BUILD_DIR] [CORE] [ARGS...]     (defaults: build, 2; ARGS go to frame_times)
set -euo pipefail
BUILD="${1:-build}"
CORE="${2:-2}"
shift $(( $# > 2 ? 2 : $# ))
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  taskset -c "$CORE" "$BUILD/bench/game/frame_times" "$@" 2>/dev/null
