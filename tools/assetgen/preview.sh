#!/bin/sh
# Contact sheets and a mock game screen, for looking at the generated art.
#   tools/assetgen/preview.sh [RESOURCE_DIR] [OUT_DIR]
# RESOURCE_DIR defaults to Resources/, OUT_DIR to /tmp/assetgen-preview.
# Needs imagemagick (convert, montage).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
res=${1:-$here/../../Resources}
out=${2:-/tmp/assetgen-preview}
mkdir -p "$out"
R=$res/Retina

montage -background '#8a8a8a' -label '%f' -pointsize 11 "$R"/*.png \
  -tile 8x -geometry '256x256>+6+6' "$out/sheet_retina.png"
montage -background '#8a8a8a' -label '%f' -pointsize 11 "$res"/normal/*.png \
  -tile 10x -geometry '+4+4' "$out/sheet_normal.png"

# Mock game screen at Retina scale (640 x 1136). put FILE X Y places a picture
# with its bottom-left corner at design point (X, Y), origin bottom-left.
cmds=""
put() {
  size=$(identify -format '%h' "$R/$1")
  px=$(awk "BEGIN{printf \"%d\", $2*2}")
  py=$(awk "BEGIN{printf \"%d\", 1136 - $3*2 - $size}")
  case $px in -*) gx=$px ;; *) gx=+$px ;; esac
  case $py in -*) gy=$py ;; *) gy=+$py ;; esac
  cmds="$cmds $R/$1 -geometry $gx$gy -composite"
}
# course: screen y = course y + 80; the course has scrolled by 200 points
put game_back.png 0 80
put game_back_all.png -700 80
put game_back_all.png 249 80
put block_320.png -150 $((80 + 30 + 6 - 300))
put block_140.png 215 $((80 + 60 + 6 - 300))
put hurdle_daruma.png $((215 + 60 - 6)) $((80 + 60 - 1))
put bane_1.png $((215 + 10 - 1)) $((80 + 60 - 1))
put player_run_2.png $((61 - 32)) $((80 + 30))
put player_fire_1.png $((61 - 32 + 18)) $((80 + 30 + 38))
put power_1.png 120 200
put power_2.png 160 230
put hurdle_kamome.png 250 300
put hurdle_kaeru_1.png 300 $((80 + 60))
put game_btn_back.png 0 0
put other_time_base.png 27 473
put other_time_waku.png 4 468
put pause_btn_stop.png 252 458
# shellcheck disable=SC2086
convert -size 640x1136 xc:black $cmds "$out/mock_game.png"

# The same with the goal message and the pause dialog on top.
cmds=""
put other_goal.png $((200 - 30)) $((80 + 30 - 3))
# shellcheck disable=SC2086
convert "$out/mock_game.png" $cmds \
  \( "$R/moji_goal.png" -resize 120% \) -geometry +16+$((1136 - 560 - 96)) -composite \
  "$out/mock_goal.png"

# Menu screens with their buttons where the scenes place them.
# putc FILE CX CY places a picture by its centre.
putc() {
  w=$(identify -format '%w' "$R/$1"); h=$(identify -format '%h' "$R/$1")
  put "$1" "$(awk "BEGIN{print $2 - $w/4}")" "$(awk "BEGIN{print $3 - $h/4}")"
}
row() {  # row CY GAP FILE... : a menu row centred on x = 160
  cy=$1; gap=$2; shift 2; total=0
  for f in "$@"; do total=$(awk "BEGIN{print $total + $(identify -format '%w' "$R/$f")/2}"); done
  total=$(awk "BEGIN{print $total + $gap*($# - 1)}")
  x=$(awk "BEGIN{print 160 - $total/2}")
  for f in "$@"; do
    w=$(identify -format '%w' "$R/$f")
    putc "$f" "$(awk "BEGIN{print $x + $w/4}")" "$cy"
    x=$(awk "BEGIN{print $x + $w/2 + $gap}")
  done
}
cmds=""; put title_back.png 0 0
putc title_btn_start.png 160 242
row 163 6 title_btn_help.png title_btn_other.png title_btn_tweete.png
put icon_back.png 0 0
row 43 20 kite2.png arrow.png tumble.png glider3.png
put icon_new.png 51 55
# shellcheck disable=SC2086
convert -size 640x1136 xc:black $cmds "$out/mock_title.png"
cmds=""; put title_back.png 0 0
put icon_back.png 0 0
putc mModalBack.png 160 284
row 269 10 mBtnNo.png mBtnYes.png
# shellcheck disable=SC2086
convert -size 640x1136 xc:black $cmds "$out/mock_review.png"

cmds=""; put select_back.png 0 0
i=0
while [ $i -lt 20 ]; do
  x=$((51 + 73 * (i % 4))); y=$((408 - 73 * (i / 4)))
  if [ $i -lt 6 ]; then putc select_btn_blue.png $x $y; elif [ $i -eq 6 ]; then putc select_btn_red.png $x $y; else putc select_btn_key.png $x $y; fi
  i=$((i + 1))
done
putc btn_back.png 160 40
# shellcheck disable=SC2086
convert -size 640x1136 xc:black $cmds "$out/mock_select_base.png"
# round labels from the digit atlas at 0.75 scale, centred on the buttons
labels=""
i=0
while [ $i -lt 7 ]; do
  n=$((i + 1)); x=$((51 + 73 * (i % 4))); y=$((408 - 73 * (i / 4)))
  digits=""; for d in $(echo $n | sed 's/./& /g'); do
    digits="$digits ( $R/number_25_40.png -crop 50x80+$((d * 50))+0 +repage )"; done
  # shellcheck disable=SC2086
  convert -background none $digits +append -resize 75% $out/label_$n.png
  lw=$(identify -format '%w' $out/label_$n.png)
  labels="$labels $out/label_$n.png -geometry +$((x * 2 - lw / 2))+$((1136 - y * 2 - 30)) -composite"
  i=$((i + 1))
done
# shellcheck disable=SC2086
convert "$out/mock_select_base.png" $labels "$out/mock_select.png"

cmds=""; put result_back.png 0 0
row 200 10 result_btn_no.png result_btn_yes.png
# shellcheck disable=SC2086
convert -size 640x1136 xc:black $cmds "$out/mock_result.png"
cmds=""; put clear_back.png 0 0
put player_fire_1.png $(awk "BEGIN{print 153 - 14*1.1}") $(awk "BEGIN{print 158 - 5*1.1}")
putc clear_msg.png 160 380
row 39 35 clear_btn_title.png clear_btn_twitter.png
# shellcheck disable=SC2086
convert -size 640x1136 xc:black $cmds "$out/mock_clear.png"
cmds=""
putc pause_base.png 160 284
row $((284 - 100 + 48)) 15 pause_btn_no.png pause_btn_yes.png
# shellcheck disable=SC2086
convert "$out/mock_game.png" $cmds "$out/mock_pause.png"
echo "wrote $out"
