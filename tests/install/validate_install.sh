#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop reads from it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

app_id=org.veltrane.Veltrane
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

# Hints (two main categories are wanted here) do not fail the check; errors and warnings do.
report=$(desktop-file-validate "$desktop")
if grep -E ': (error|warning): ' <<<"$report"; then
    exit 1
fi
appstreamcli validate --no-net "$metainfo"

# The entry's command and icon name what was installed.
grep -qx "Exec=veltrane" "$desktop"
test -x "$prefix/bin/veltrane"
icon=$(sed -n 's/^Icon=//p' "$desktop")
test -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg"

"$prefix/bin/veltrane" --help >/dev/null
echo "installed files validated"
