#!/bin/sh
# The checked-in assets are what the generator makes: every picture and sound under
# Resources/Retina and Resources/normal, the English pictures under Resources/en, the desktop icons under dist/icons/hicolor and the
# phone's launcher icons under android/app/res/mipmap-<density>, byte
# for byte, with no file missing or left over on either side. The MP3 is compared by its bytes
# too: lame at fixed settings (constant bit rate, no ReplayGain, one channel) encodes the same
# samples to the same file.
#   check_assets.sh ASSETGEN SOURCE_ROOT WORK_DIR
set -eu
assetgen=$1 root=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
"$assetgen" "$work/resources"
"$assetgen" --icons "$work/hicolor"
"$assetgen" --android-icons "$work/android"
status=0
for folder in Retina normal en; do
  diff -r "$work/resources/$folder" "$root/Resources/$folder" || status=1
done
diff -r "$work/hicolor" "$root/dist/icons/hicolor" || status=1
for density in mdpi hdpi xhdpi xxhdpi xxxhdpi; do
  diff -r "$work/android/mipmap-$density" "$root/android/app/res/mipmap-$density" || status=1
done
[ "$status" = 0 ] || echo "the checked-in assets differ from the generator's: run tools/assetgen/run.sh" >&2
[ "$status" = 0 ] && rm -rf "$work"
exit "$status"
