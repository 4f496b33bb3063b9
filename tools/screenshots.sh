#!/usr/bin/env bash
# Takes a screenshot of every scene offscreen, in Japanese and in English, into
# docs/screenshots/ja/ and docs/screenshots/en/, and builds docs/contact-sheet.png from them
# (two rows of Japanese above two rows of English).
# Usage: tools/screenshots.sh [BUILD_DIR]   (needs imagemagick's convert and montage)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
BLAZE="$BUILD/blaze"
WORK="$(mktemp -d)"
NOSERVER="http://127.0.0.1:9"   # nothing listens there: the panel shows its built-in icons

# Every scene in language $1, into $WORK/$1/.
shoot() {
  local lang=$1
  local OUT="$WORK/$lang" DATA="$WORK/$lang/data"
  mkdir -p "$OUT"
  run() { "$BLAZE" --offscreen --seed 1 --lang "$lang" --icon-server "$NOSERVER" --data-dir "$DATA" "$@" >/dev/null 2>&1; }
  script() { printf '%s\n' "$@" > "$OUT/s.script"; echo "$OUT/s.script"; }

  # Launches 1..4 in one data directory: help first, then the title, the 4th with the review dialog.
  run --script "$(script "40 screenshot $OUT/01-help.png" "41 quit")"
  run --script "$(script "5 wait-http" "40 screenshot $OUT/02-title.png" \
                         "41 touch 160 242" "90 screenshot $OUT/03-select.png" "91 quit")"
  run --frames 2
  run --script "$(script "5 wait-http" "40 screenshot $OUT/04-title-review.png" "41 quit")"

  # Round 1: start, a jump, the pause dialog.
  run --round 1 --script "$(script "5 screenshot $OUT/05-game-start.png" "200 touch 160 50" \
      "212 screenshot $OUT/06-game-jump.png" "300 touch 277 483" "310 screenshot $OUT/07-pause.png" "311 quit")"
  # Round 2 without a tap: the player falls into the first gap; then the result scene.
  run --round 2 --script "$(script "150 screenshot $OUT/09-miss.png" "300 screenshot $OUT/10-result.png" "301 quit")"
  # The goal and the clear scene come from the replays: find the frame, then replay and shoot.
  frame_of() {  # PATTERN ROUND: the first traced frame whose line holds PATTERN
    # The whole trace is read first: a grep that stopped at its first match would close the
    # pipe on blaze, which would die of SIGPIPE and fail the line under pipefail.
    local trace
    trace=$("$BLAZE" --offscreen --round "$2" --data-dir "$DATA" --script "replays/round$(printf %02d "$2").script" \
      --trace 2>/dev/null) || true
    printf '%s\n' "$trace" | grep "$1" | head -n 1 | sed 's/.*"frame":\([0-9]*\).*/\1/' || true
  }
  shoot_replay() {  # ROUND PATTERN DELAY NAME
    local f; f=$(frame_of "$2" "$1")
    if [ -z "$f" ]; then echo "screenshots: no '$2' in round $1's replay" >&2; return 1; fi
    { grep -v quit "replays/round$(printf %02d "$1").script"; echo "$((f + $3)) screenshot $OUT/$4"; \
      echo "$((f + $3 + 1)) quit"; } > "$OUT/replay.script"
    run --round "$1" --script "$OUT/replay.script"
  }
  shoot_replay 1 '"power32.wav"' 20 08-goal.png
  shoot_replay 20 '"layer":"ClearLayer"' 60 11-clear.png
}

shoot ja
shoot en
# No time stamps in the files: a retake of the same pictures gives the same bytes.
STAMPLESS=(-define png:exclude-chunks=date,time)
rm -rf docs/screenshots
tiles=()
for lang in ja en; do
  mkdir -p "docs/screenshots/$lang"
  for f in "$WORK/$lang"/*.png; do convert "$f" -resize 320x568 "${STAMPLESS[@]}" "docs/screenshots/$lang/$(basename "$f")"; done
  tiles+=("docs/screenshots/$lang"/*.png null:)  # 11 scenes and a gap: two rows of six
done
montage "${tiles[@]}" -tile 6x -geometry 240x426+6+6 -background '#222' "${STAMPLESS[@]}" docs/contact-sheet.png
rm -rf "$WORK"
echo "docs/contact-sheet.png"
