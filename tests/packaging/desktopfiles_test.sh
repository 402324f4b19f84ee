#!/usr/bin/env bash
# Two packages made from the same build are the same bytes (the debug symbols' too); the package's
# desktop entry passes desktop-file-validate and names the .puc file type, its AppStream metainfo
# passes appstreamcli validate, and the file type's XML is read by update-mime-database into a glob
# for *.puc with the file type's own icon.
set -euo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for run in first second; do
    (cd "$build" && cpack --config CPackConfig.cmake -B "$scratch/$run" >/dev/null)
done
first=$(ls "$scratch"/first/pelu-admin_*.deb)
second=$(ls "$scratch"/second/pelu-admin_*.deb)
cmp "$first" "$second" || { echo "two packages of the same build differ"; exit 1; }
cmp "$scratch"/first/pelu-admin-dbgsym_*.ddeb "$scratch"/second/pelu-admin-dbgsym_*.ddeb ||
    { echo "two debug symbol packages of the same build differ"; exit 1; }

dpkg -x "$first" "$scratch/root"
entry="$scratch/root/usr/share/applications/pelu-admin.desktop"
desktop-file-validate "$entry"
for key in 'Name\[sr\]' 'GenericName\[sr\]' 'Comment\[sr\]'; do
    grep -q "^$key=" "$entry" || { echo "the desktop entry lacks $key"; exit 1; }
done
type=application/x-pelu-configuration
grep -qx "MimeType=$type;" "$entry" || { echo "the desktop entry does not open $type"; exit 1; }
grep -q '^Exec=pelu-admin .*%f' "$entry" || { echo "the desktop entry passes no file"; exit 1; }

metainfo="$scratch/root/usr/share/metainfo/com.example.pelu_admin.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo"
grep -q '<launchable type="desktop-id">pelu-admin.desktop</launchable>' "$metainfo" ||
    { echo "the metainfo does not name the desktop entry"; exit 1; }

cp -r "$scratch/root/usr/share/mime" "$scratch/mime"
XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime" 2>"$scratch/mime-errors"
[ ! -s "$scratch/mime-errors" ] || { cat "$scratch/mime-errors"; exit 1; }
grep -q ":$type:\*\.puc$" "$scratch/mime/globs2" || { echo "no glob *.puc for $type"; exit 1; }
grep -qx "$type:application-x-pelu-configuration" "$scratch/mime/icons" || { echo "no icon for $type"; exit 1; }
echo "reproducible, and its desktop files check: $first"
