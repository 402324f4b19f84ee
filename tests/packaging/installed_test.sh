#!/usr/bin/env bash
# The Debian package made from the build: installed into a scratch root, it holds the program, the
# udev rule, the desktop entry, the metainfo, the file type, the icons, the bash completion, the
# translation, the manual and the copyright file, and the installed program starts.
set -euo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'kill "${admin:-0}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

(cd "$build" && cpack --config CPackConfig.cmake -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/pelu-admin_*.deb)
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || { echo "Depends lacks the Qt libraries"; exit 1; }
dpkg -x "$deb" "$scratch/root"
for file in usr/bin/pelu-admin usr/lib/udev/rules.d/70-pelu-20usb.rules \
            usr/share/applications/pelu-admin.desktop \
            usr/share/icons/hicolor/scalable/apps/pelu-admin.svg \
            usr/share/icons/hicolor/scalable/mimetypes/application-x-pelu-configuration.svg \
            usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/pelu-admin.png \
            usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/mimetypes/application-x-pelu-configuration.png \
            usr/share/metainfo/com.example.pelu_admin.metainfo.xml usr/share/bash-completion/completions/pelu-admin \
            usr/share/doc/pelu-admin/copyright usr/share/man/man1/pelu-admin.1.gz \
            usr/share/mime/packages/pelu-admin.xml usr/share/pelu-admin/translations/pelu_sr.qm \
            usr/share/pelu-admin/manual/index.html; do
    [ -f "$scratch/root/$file" ] || { echo "missing: $file"; exit 1; }
done

version=$("$scratch/root/usr/bin/pelu-admin" --version)
[ "$version" = "pelu-admin 1.02" ] || { echo "version: $version"; exit 1; }

mkdir "$scratch/home"
cd "$scratch/home"
QT_QPA_PLATFORM=offscreen "$scratch/root/usr/bin/pelu-admin" &
admin=$!
for _ in $(seq 200); do
    [ -s data/KeysDatabase.xml ] && break
    sleep 0.05
done
[ -s data/Database.xml ] && [ -s data/KeysDatabase.xml ] || { echo "the installed program made no store"; exit 1; }
kill -TERM "$admin"
wait "$admin"
echo "installed and started: $deb"
