#!/bin/sh
# Validates the desktop entry and the AppStream metadata, then installs the
# program into a staging folder and checks that every desktop file lands where
# desktops and software centres look for it.
set -eu
src="$1"
build="$2"
desktop-file-validate "$src/Resources/desktop/dev.dustrel.Dustrel.desktop"
appstreamcli validate --no-net --pedantic "$src/Resources/desktop/dev.dustrel.Dustrel.metainfo.xml"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
for f in bin/dustrel \
         share/applications/dev.dustrel.Dustrel.desktop \
         share/metainfo/dev.dustrel.Dustrel.metainfo.xml \
         share/icons/hicolor/scalable/apps/dev.dustrel.Dustrel.svg; do
  [ -f "$stage/usr/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
[ -x "$stage/usr/bin/dustrel" ] || { echo "dustrel is not executable" >&2; exit 1; }
echo "desktop files valid and installed"
