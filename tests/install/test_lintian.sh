#!/usr/bin/env bash
# The Debian package as Debian's own checker sees it: built with cpack from the build folder
# and run through lintian, which must report no error and no warning.
#   tests/install/test_lintian.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
if ! command -v lintian >/dev/null 2>&1; then
  echo "lintian is not installed (bash tools/deps.sh)" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/blaze-lintian-XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "$work"/*.deb)
echo "package: $(basename "$deb")"
# Root is warned about; the package's own overrides (dist/lintian-overrides) are honoured.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >/dev/null 2>&1 ||
  { echo "FAIL: lintian reports errors or warnings" >&2; exit 1; }
echo "lintian: no errors, no warnings"
