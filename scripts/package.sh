#!/usr/bin/env bash
# Builds the Debian package from a release build:
#   scripts/package.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds the release executable (build/release); the package lands in OUT_DIR as
# tessaro_<version>_<arch>.deb and its path is printed last. The desktop's menus, file
# associations and icon caches are refreshed by the triggers that desktop-file-utils,
# shared-mime-info and hicolor-icon-theme declare on the folders these files go to, so the
# package carries no maintainer scripts.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "$1" && pwd)"
OUT="$2"
DATA="$ROOT/packaging/linux"
ID=com.tessaro.editor

[ -x "$BUILD/tessaro" ] || { echo "no executable at $BUILD/tessaro" >&2; exit 1; }
if grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$BUILD/CMakeCache.txt" 2>/dev/null; then :; else
  echo "$BUILD is not a release build" >&2
  exit 1
fi
VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
[ -n "$VERSION" ] || { echo "no project version in $BUILD/CMakeCache.txt" >&2; exit 1; }
ARCH="$(dpkg --print-architecture)"

STAGE="$BUILD/package"
rm -rf "$STAGE"
ROOTFS="$STAGE/root"
mkdir -p "$ROOTFS/DEBIAN" "$OUT"
# Files 0644 and folders 0755 whatever the umask of the one building.
umask 022

install -D -m 0755 "$BUILD/tessaro" "$ROOTFS/usr/bin/tessaro"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$ROOTFS/usr/bin/tessaro"
install -D -m 0644 "$DATA/$ID.desktop" "$ROOTFS/usr/share/applications/$ID.desktop"
sed -e "s/@VERSION@/$VERSION/" -e "s/@DATE@/$(git -C "$ROOT" log -1 --format=%cs 2>/dev/null || date -u +%F)/" \
  "$DATA/$ID.metainfo.xml" >"$STAGE/$ID.metainfo.xml"
install -D -m 0644 "$STAGE/$ID.metainfo.xml" "$ROOTFS/usr/share/metainfo/$ID.metainfo.xml"
install -D -m 0644 "$DATA/$ID.xml" "$ROOTFS/usr/share/mime/packages/$ID.xml"
install -D -m 0644 "$ROOT/assets/icons/icon.svg" \
  "$ROOTFS/usr/share/icons/hicolor/scalable/apps/$ID.svg"
for size in 48 64 128 256 512; do
  dir="$ROOTFS/usr/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$dir/$ID.png" "$ROOT/assets/icons/icon.svg"
  chmod 0644 "$dir/$ID.png"
done
install -D -m 0644 "$DATA/tessaro.1" "$ROOTFS/usr/share/man/man1/tessaro.1"
gzip -n -9 "$ROOTFS/usr/share/man/man1/tessaro.1"
install -D -m 0644 "$DATA/copyright" "$ROOTFS/usr/share/doc/tessaro/copyright"
# A native package's change log: this version, from the last commit.
{
  echo "tessaro ($VERSION) unstable; urgency=medium"
  echo
  echo "  * Release $VERSION."
  echo
  echo " -- Tessaro developers <packages@tessaro.invalid>  $(git -C "$ROOT" log -1 --format=%aD 2>/dev/null || date -u -R)"
} >"$STAGE/changelog"
gzip -n -9 -c "$STAGE/changelog" >"$ROOTFS/usr/share/doc/tessaro/changelog.gz"
chmod 0644 "$ROOTFS/usr/share/doc/tessaro/changelog.gz"

# The libraries the executable links, as the packages (and versions) that provide them.
SHLIBS="$STAGE/shlibs"
mkdir -p "$SHLIBS/debian"
printf 'Source: tessaro\n\nPackage: tessaro\nArchitecture: any\n' >"$SHLIBS/debian/control"
LINKED="$(cd "$SHLIBS" && dpkg-shlibdeps -O "$ROOTFS/usr/bin/tessaro" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
[ -n "$LINKED" ] || { echo "dpkg-shlibdeps found no libraries" >&2; exit 1; }
# What it runs or loads without linking: ffmpeg and ffprobe for audio and previews, and the
# web view's player plugins (MP4/MOV and WAV/MP3 in good, H.264 parsing in bad, H.264, AAC
# and ProRes decoding in libav).
RUNTIME="ffmpeg, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav"
# Keys are kept by the session's secret service (a desktop may bring its own); sound of the
# previews goes out through the session's sound server.
RECOMMENDS="gnome-keyring, gstreamer1.0-pulseaudio | gstreamer1.0-pipewire"

# dpkg's own rule: each file's size in KiB rounded up, plus one for every other entry.
INSTALLED_SIZE="$(find "$ROOTFS" -path "$ROOTFS/DEBIAN" -prune -o -mindepth 1 -printf '%y %s\n' |
  awk '$1 == "f" { kib += int(($2 + 1023) / 1024); next } { kib += 1 } END { print kib }')"

cat >"$ROOTFS/DEBIAN/control" <<CONTROL
Package: tessaro
Version: $VERSION
Architecture: $ARCH
Maintainer: Tessaro developers <packages@tessaro.invalid>
Installed-Size: $INSTALLED_SIZE
Depends: $LINKED, $RUNTIME
Recommends: $RECOMMENDS
Section: video
Priority: optional
Homepage: https://tessaro.invalid/
Description: rough cuts and soundbites from interview transcripts
 Tessaro is for documentary and interview editors. Gather interview media
 into a project, have it transcribed with speaker labels or import
 transcripts, let a language model assemble a rough cut or pick the
 strongest soundbites, review and reorder the result, and export editing
 timelines (FCP 7 XML, CMX 3600 EDL) and text documents.
CONTROL
(cd "$ROOTFS" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$ROOTFS/DEBIAN/md5sums"
chmod 0644 "$ROOTFS/DEBIAN/control" "$ROOTFS/DEBIAN/md5sums"

DEB="$OUT/tessaro_${VERSION}_${ARCH}.deb"
dpkg-deb --root-owner-group -Zxz --build "$ROOTFS" "$DEB" >/dev/null
echo "$DEB"
