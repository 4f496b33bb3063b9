#!/bin/sh
# The checked-in icons are what the generator draws now: the desktop's sizes under
# dist/icons/hicolor and the window's picture in Resources/{Retina,normal}.
#   check_icons.sh ASSETGEN SOURCE_ROOT WORK_DIR
set -eu
assetgen=$1 root=$2 work=$3
rm -rf "$work"
mkdir -p "$work/resources"
"$assetgen" --icons "$work/hicolor"
"$assetgen" "$work/resources" app_icon >/dev/null
status=0
diff -r "$work/hicolor" "$root/dist/icons/hicolor" || status=1
for folder in Retina normal; do
  cmp "$work/resources/$folder/app_icon.png" "$root/Resources/$folder/app_icon.png" || status=1
done
[ "$status" = 0 ] || echo "the icons differ from the generator's: run tools/assetgen/run.sh" >&2
exit "$status"
