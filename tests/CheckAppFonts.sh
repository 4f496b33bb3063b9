#!/bin/sh
# The labels' font is the app's own (Resources/fonts/): a run with the system's fonts and
# fontconfig's configuration hidden (a private mount namespace) draws the title's labels, the
# four titles of the built-in promotion icons, with the same pixels as a normal run.
#   tests/CheckAppFonts.sh path/to/blaze          (exit 77: skipped)
set -eu
BLAZE="$1"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: hiding the system's fonts needs root (unshare -m and mount)"; exit 77
fi
if ! command -v unshare >/dev/null || ! unshare -m true 2>/dev/null; then
  echo "skipped: unshare -m is not available here"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "5 wait-http" "60 dump" "60 screenshot SHOT" "61 quit" > "$work/title.script"
# The first launch shows the help page; the title comes from the second on.
"$BLAZE" --offscreen --seed 1 --icon-server http://127.0.0.1:9 --data-dir "$work/first" --frames 5 >/dev/null 2>&1
run() {  # NAME [PREFIX...]: the title, dumped and shot, in a copy of the first launch's data
  name="$1"; shift
  cp -r "$work/first" "$work/data-$name"
  sed "s|SHOT|$work/$name.png|" "$work/title.script" > "$work/$name.script"
  "$@" "$BLAZE" --offscreen --seed 1 --icon-server http://127.0.0.1:9 --data-dir "$work/data-$name" \
    --trace --script "$work/$name.script" > "$work/$name.trace" 2> "$work/$name.err"
}
run normal
run hidden unshare -m sh -c 'mount -t tmpfs none /usr/share/fonts && mount -t tmpfs none /etc/fonts && exec "$@"' sh
labels() { grep '"type":"dump"' "$1" | grep -o '"class":"Label"[^}]*"text":"[^"]*"'; }
labels "$work/normal.trace" > "$work/normal.labels"
labels "$work/hidden.trace" > "$work/hidden.labels"
count=$(grep -c . "$work/normal.labels" || true)
if [ "$count" -lt 4 ]; then
  echo "the title shows $count labels, not the four icon titles"; cat "$work/normal.err"; exit 1
fi
if grep -q '"size":\[0,0\]' "$work/normal.labels" "$work/hidden.labels"; then
  echo "a label is 0x0:"; grep '"size":\[0,0\]' "$work/normal.labels" "$work/hidden.labels"; exit 1
fi
if ! cmp -s "$work/normal.labels" "$work/hidden.labels"; then
  echo "the labels differ without the system's fonts:"; diff "$work/normal.labels" "$work/hidden.labels"; exit 1
fi
if ! cmp -s "$work/normal.png" "$work/hidden.png"; then
  echo "the title's pixels differ without the system's fonts"; cat "$work/hidden.err"; exit 1
fi
echo "fonts from the app: $count labels, same sizes and pixels with /usr/share/fonts and /etc/fonts hidden"
