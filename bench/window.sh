#!/usr/bin/env bash
# The frame figures of a real window (docs/performance.md): round 1 played to the goal and its
# scene change, in a window of the desktop's default size, under an Xvfb of its own with
# software GL. Not pinned unless CORES is given (a taskset list): the pictures of the next scene
# decode on a worker thread beside the main one, as on a player's machine.
#   bench/window.sh [BUILD_DIR] [CORES|all] [ARGS...]     (defaults: build, all; ARGS go to frame_times)
set -euo pipefail
BUILD="${1:-build}"
CORES="${2:-all}"
shift $(( $# > 2 ? 2 : $# ))
PIN=()
[ "$CORES" = all ] || PIN=(taskset -c "$CORES")
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  "${PIN[@]}" "$BUILD/bench/game/frame_times" "$@" 2>/dev/null
