#!/usr/bin/env bash
# The game as a player gets it: `cmake --install` into a temporary prefix, the prefix moved,
# and the moved program run offscreen from an unrelated folder without --resources; the
# desktop entry and the metainfo validated; the .deb built, its fields read, unpacked with
# dpkg-deb -x and its program run the same way; the window's icon looked at under Xvfb.
#   tests/install/test_install.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(cd "$1" && pwd)
id=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/blaze-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
runs=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The frames a menu walk needs: the help scene is tapped away, the title's start button pressed.
printf '%s\n' "60 touch 160 284" "120 touch 160 242" "200 quit" > "$work/menus.script"
# Nothing listens there: the promotion panel fails at once and shows its built-in icons.
noserver=http://127.0.0.1:9

# A PNG's size as "WxH", from its header.
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  echo "${w}x${h}"
}

# check_tree LABEL PREFIX BINDIR: the files a desktop needs are in place and valid, the
# program in PREFIX/BINDIR and the manual page beside the rest.
check_tree() {
  local label=$1 p=$2 bindir=$3
  [ -x "$p/$bindir/blaze" ] || fail "$label: no $bindir/blaze"
  [ ! -e "$p/bin/blaze" ] || [ "$bindir" = bin ] || fail "$label: a bin/blaze besides $bindir/blaze"
  zcat "$p/share/man/man6/blaze.6.gz" | grep -q '^\.SH OPTIONS' || fail "$label: no manual page"
  diff -r "$src/Resources" "$p/share/blaze" >/dev/null || fail "$label: share/blaze differs from Resources"
  desktop-file-validate "$p/share/applications/$id.desktop" || fail "$label: desktop entry"
  appstreamcli validate --no-net --pedantic "$p/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "$label: metainfo"; }
  grep -q "^Icon=$id\$" "$p/share/applications/$id.desktop" || fail "$label: the entry's icon is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$p/share/metainfo/$id.metainfo.xml" ||
    fail "$label: the metainfo does not launch $id.desktop"
  for n in 48 64 128 256 512; do
    local icon="$p/share/icons/hicolor/${n}x${n}/apps/$id.png"
    if [ ! -f "$icon" ]; then fail "$label: no ${n}px icon"; continue; fi
    [ "$(png_size "$icon")" = "${n}x${n}" ] || fail "$label: $icon is $(png_size "$icon")"
  done
  [ -s "$p/share/doc/blaze/copyright" ] || fail "$label: no licence"
}

# run_program LABEL PROGRAM: the program, started from an unrelated folder with no resource
# setting, shows its first scene and the scenes after it, with every picture and sound loaded.
run_program() {
  local label=$1 program=$2 n
  # label | flags | the folder it must pick | scenes in order
  local cases=(
    "menus, high-resolution pictures|--script $work/menus.script|Retina|HelpLayer TitleLayer SelectLayer"
    "menus, normal pictures|--window 320x568 --script $work/menus.script|normal|HelpLayer TitleLayer SelectLayer"
    "round 1 played to the goal|--round 1 --script $src/replays/round01.script|Retina|GameLayer SelectLayer"
  )
  local elsewhere="$work/elsewhere"
  mkdir -p "$elsewhere"
  for c in "${cases[@]}"; do
    IFS='|' read -r what flags folder scenes <<<"$c"
    runs=$((runs + 1))
    n=$runs
    local trace="$work/trace-$n.jsonl" rc=0
    # shellcheck disable=SC2086
    (cd "$elsewhere" && env -u BLAZE_RESOURCES "$program" --offscreen --trace --seed 1 \
        --icon-server "$noserver" --data-dir "$work/data-$n" $flags >"$trace" 2>"$work/err-$n") || rc=$?
    [ "$rc" = 0 ] || { cat "$work/err-$n" >&2; fail "$label, $what: exit $rc"; continue; }
    grep -q "\"text\":\"-- $folder --\"" "$trace" || fail "$label, $what: not the $folder folder"
    # The first scene is there from frame 0, and the others follow in order.
    local seen first
    seen=$(sed -n 's/.*"type":"scene","layer":"\([A-Za-z]*\)".*/\1/p' "$trace" | tr '\n' ' ' | sed 's/ $//')
    first=$(grep -m1 '"type":"scene"' "$trace" || true)
    [ "$seen" = "$scenes" ] || fail "$label, $what: scenes '$seen', wanted '$scenes'"
    case "$first" in '{"frame":0,'*) ;; *) fail "$label, $what: the first scene is not at frame 0: $first" ;; esac
    if grep -E '"type":"log","priority":[56],"tag":"(engine|audio)"' "$trace" >"$work/bad-$n"; then
      cat "$work/bad-$n" >&2
      fail "$label, $what: a picture or sound did not load"
    fi
  done
}

# window_icon LABEL PROGRAM: the program in a real window (Xvfb) shows the app icon, at the
# size of the picture folder it picked (a 640-pixel-high window takes the 128-pixel one).
window_icon() {
  local label=$1 program=$2
  local xvfb pid wid display="" icon="" err="$work/window.err"
  # An X server of its own; -displayfd picks a free display without racing other tests.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    display=$(head -1 "$work/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    kill "$xvfb" 2>/dev/null || true
    fail "$label: Xvfb did not start"
    return
  fi
  (cd "$work/elsewhere" && exec env -u SDL_VIDEODRIVER -u BLAZE_RESOURCES DISPLAY=":$display" \
      "$program" --frames 1200 --window 360x640 --no-browser --icon-server "$noserver" \
      --data-dir "$work/data-window" >/dev/null 2>"$err") &
  pid=$!
  wid=$(DISPLAY=":$display" timeout 30 xdotool search --sync --pid "$pid" 2>/dev/null | head -1 || true)
  # The window opens before the game launches; the icon follows the launch.
  for _ in $(seq 100); do
    [ -n "$wid" ] || break
    icon=$(DISPLAY=":$display" xprop -id "$wid" -f _NET_WM_ICON 32c _NET_WM_ICON | cut -c1-80)
    case "$icon" in *" = "*) break ;; esac
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  case "$icon" in
    "_NET_WM_ICON(CARDINAL) = 128, 128,"*) ;;
    *) cat "$err" >&2; fail "$label: window icon: '$icon'" ;;
  esac
}

start=$(date +%s)
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mv "$work/prefix" "$work/moved"
check_tree "installed tree" "$work/moved" bin
grep -q '^Exec=blaze$' "$work/moved/share/applications/$id.desktop" || fail "installed tree: the entry's Exec"
run_program "moved tree" "$work/moved/bin/blaze"
window_icon "moved tree" "$work/moved/bin/blaze"

# The control: the moved program really reads the moved tree (the build's source tree, its
# last fall back, is still on this machine): a picture broken there shows in the trace.
cp -a "$work/moved" "$work/broken"
: >"$work/broken/share/blaze/Retina/help_back.png"
(cd "$work/elsewhere" && env -u BLAZE_RESOURCES "$work/broken/bin/blaze" --offscreen --trace --frames 2 \
    --data-dir "$work/data-broken" >"$work/trace-broken.jsonl" 2>/dev/null) || true
grep -q '"picture cannot be decoded: help_back.png"' "$work/trace-broken.jsonl" ||
  fail "the moved program did not read its own tree"
rm -rf "$work/broken"

# The Debian package.
mkdir -p "$work/pkg"
(cd "$work/pkg" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
  fail "no .deb made"
else
  echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for lib in 'libsdl2-2\.0-0' 'libsdl2-image-2\.0-0' 'libsdl2-mixer-2\.0-0' 'libsdl2-ttf-2\.0-0' \
             'libbox2d2' 'libcurl4' 'libsqlite3-0' 'libc6' 'libstdc\+\+6'; do
    echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" || fail "Depends does not name $lib"
  done
  # The labels' font is the package's own (share/blaze/fonts/): no font package, no fontconfig.
  for lib in 'libfontconfig1' 'fonts-ipafont-gothic' 'fonts-dejavu-core'; do
    echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" && fail "Depends names $lib"
  done
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
  [ "$(dpkg-deb -f "$deb" Package)" = blaze ] || fail "package name"
  [ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"
  dpkg-deb -x "$deb" "$work/unpacked"
  # The labels' font is fonts-ipafont-gothic's own file, by a link within /usr; the unpacked
  # tree gets that package's file where installing the dependency would put it.
  font=usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
  [ -L "$work/unpacked/usr/share/blaze/fonts/ipag.ttf" ] || fail "the package's font is not a link"
  dpkg -L fonts-ipafont-gothic | grep -qx "/$font" || fail "fonts-ipafont-gothic has no /$font"
  mkdir -p "$(dirname "$work/unpacked/$font")"
  ln -s "/$font" "$work/unpacked/$font"
  check_tree "unpacked package" "$work/unpacked/usr" games
  grep -q '^Exec=/usr/games/blaze$' "$work/unpacked/usr/share/applications/$id.desktop" ||
    fail "unpacked package: the entry's Exec"
  [ -s "$work/unpacked/usr/share/doc/blaze/changelog.Debian.gz" ] || fail "unpacked package: no changelog"
  appstreamcli validate-tree --no-net --pedantic "$work/unpacked" >"$work/tree.log" 2>&1 ||
    { cat "$work/tree.log" >&2; fail "the package's tree"; }
  run_program "unpacked package" "$work/unpacked/usr/games/blaze"
fi
echo "install test: $(( $(date +%s) - start )) s"
[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
