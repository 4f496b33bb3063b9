#!/usr/bin/env bash
# Records what the game does, for checking that a change of structure changed no behaviour:
# the trace of every replay with a scene dump every 30 frames, and a scripted tour of every
# scene (help, title, select, review dialog, a round with a jump and the pause dialog, a miss
# and the result, a play-through to the clear scene) with dumps and screenshots.
# Usage: tools/trace-tour.sh BUILD_DIR OUT_DIR      then: diff -r OUT_BEFORE OUT_AFTER
set -euo pipefail
cd "$(dirname "$0")/.."
BLAZE="$(realpath "$1")/blaze"
OUT="$(mkdir -p "$2" && realpath "$2")"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
NOSERVER="http://127.0.0.1:9"   # nothing listens there: the panel shows its built-in icons

run() {  # NAME ARGS...: one offscreen run in a data directory of its own for NAME
  local name="$1"; shift
  mkdir -p "$WORK/data-$name"
  "$BLAZE" --offscreen --seed 1 --icon-server "$NOSERVER" --data-dir "$WORK/data-$name" --trace "$@" \
    > "$OUT/$name.trace" 2>/dev/null || echo "exit $?" >> "$OUT/$name.trace"
}
dumps() {  # FIRST LAST: a dump every 30 frames
  local f; for ((f = $1; f <= $2; f += 30)); do echo "$f dump"; done
}

for n in $(seq 1 20); do
  nn=$(printf %02d "$n")
  last=$(grep -v '^#' "replays/round$nn.script" | awk 'NF { f = $1 } END { print f + 0 }')
  { grep -v '^#' "replays/round$nn.script" | grep -v ' quit$'; dumps 0 $((last + 600)); } \
    | sort -n -s -k1,1 > "$WORK/r$nn.script"
  echo "$((last + 601)) quit" >> "$WORK/r$nn.script"
  run "replay$nn" --round "$n" --script "$WORK/r$nn.script"
done

# The scene tour: launches 1..4 in one data directory (help, title and select, review dialog).
tour() { printf '%s\n' "$@" | sort -n -s -k1,1 > "$WORK/tour.script"; echo "$WORK/tour.script"; }
mapfile -t D120 < <(dumps 0 120)
mapfile -t D420 < <(dumps 0 420)
mkdir -p "$WORK/data-tour"
for i in 1 2 3 4; do
  "$BLAZE" --offscreen --seed 1 --icon-server "$NOSERVER" --data-dir "$WORK/data-tour" --trace \
    --script "$(tour "5 wait-http" "${D120[@]}" "60 screenshot $OUT/launch$i-a.png" \
      "70 touch 160 242" "130 screenshot $OUT/launch$i-b.png" "131 quit")" \
    > "$OUT/launch$i.trace" 2>/dev/null || echo "exit $?" >> "$OUT/launch$i.trace"
done
run pause --round 1 --script "$(tour "5 screenshot $OUT/pause-a.png" "200 touch 160 50" "210 dump" \
  "212 screenshot $OUT/pause-b.png" "300 touch 277 483" "310 dump" "310 screenshot $OUT/pause-c.png" \
  "340 touch 100 240" "400 dump" "401 quit")"
run miss --round 2 --script "$(tour "${D420[@]}" "150 screenshot $OUT/miss-a.png" \
  "300 screenshot $OUT/miss-b.png" "421 quit")"
echo "$OUT"
