#!/usr/bin/env bash
# Refreshes android/assets/cacert.pem, the certificate authorities the phone app's https
# trusts (curl on the phone cannot read the system's store). The source is Debian's
# ca-certificates bundle (Mozilla's list); run this after `apt-get install --only-upgrade
# ca-certificates` and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=/etc/ssl/certs/ca-certificates.crt
OUT=android/assets/cacert.pem
[ -r "$SOURCE" ] || { echo "cabundle: $SOURCE not found (apt-get install ca-certificates)" >&2; exit 1; }
version="$(dpkg-query -W -f='${Version}' ca-certificates 2>/dev/null || echo unknown)"
count="$(grep -c -- '-----BEGIN CERTIFICATE-----' "$SOURCE")"
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
{
  echo "# Certificate authorities trusted by blaze's https on the phone: $count certificates"
  echo "# from Debian's ca-certificates $version ($SOURCE, Mozilla's list, MPL 2.0)."
  echo "# Made by tools/cabundle.sh; do not edit by hand."
  # Only the certificate blocks: no comments of the source in between.
  awk '/-----BEGIN CERTIFICATE-----/{p=1} p{print} /-----END CERTIFICATE-----/{p=0}' "$SOURCE"
} > "$tmp"
chmod 644 "$tmp"
mv "$tmp" "$OUT"
trap - EXIT
echo "cabundle: $OUT: $count certificates from ca-certificates $version"
