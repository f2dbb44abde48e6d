#!/usr/bin/env bash
# The desktop entry and the AppStream file pass the desktop's own validators.
#   desktop_files_test.sh <desktop file> <metainfo file>
set -euo pipefail
desktop=$1 metainfo=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

grep -qx 'Exec=Vantor %F' "$desktop" || fail "Exec does not pass the files"
grep -qx 'MimeType=image/png;' "$desktop" || fail "no image/png MimeType"
grep -q '^Categories=.*Graphics;' "$desktop" || fail "not in Graphics"
grep -q '^StartupWMClass=.' "$desktop" || fail "no StartupWMClass"

missing=()
command -v desktop-file-validate >/dev/null 2>&1 || missing+=(desktop-file-validate)
command -v appstreamcli >/dev/null 2>&1 || missing+=(appstreamcli)
command -v appstream-util >/dev/null 2>&1 || missing+=(appstream-util)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "skipped: ${missing[*]} not installed (tools/install-deps.sh installs them)"
  exit 77
fi
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
appstream-util validate --nonet "$metainfo" || fail "appstream-util validate"
echo "desktop entry and metainfo valid"
