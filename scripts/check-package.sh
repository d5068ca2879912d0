#!/usr/bin/env bash
# Checks the Debian package scripts/package.sh built:
#   scripts/check-package.sh PATH/tessaro_<version>_<arch>.deb
# its control fields and file list, the desktop entry, metainfo and MIME definition, lintian
# (no errors), and the unpacked executable under X: it starts to the home view, and a second
# launch naming a project file hands it to the first, which admits it and opens it. Needs a
# DISPLAY. Nothing is installed: the package is unpacked into a scratch folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEB="$(realpath "$1")"
ID=com.tessaro.editor
failed=0
problem() {
  echo "package: $*" >&2
  failed=1
}

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/tessaro-package-XXXXXX")"
APP_PID=""
cleanup() {
  local status=$?
  if [ -n "$APP_PID" ]; then
    # The session bus and the application under it, both started here.
    pkill -TERM -P "$APP_PID" 2>/dev/null || true
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  # The web process may still write its shader cache a moment after the window ends: the
  # scratch folder's removal is tried again then, and never decides the check's outcome.
  rm -rf "$SCRATCH" 2>/dev/null || { sleep 2; rm -rf "$SCRATCH" 2>/dev/null || true; }
  exit "$status"
}
trap cleanup EXIT

# The version is the project's, as CMake declares it.
VERSION="$(sed -n 's/^project(tessaro VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")"
field() { dpkg-deb -f "$DEB" "$1"; }

echo "-- control fields (dpkg-deb -I)"
dpkg-deb -I "$DEB" >/dev/null || problem "dpkg-deb cannot read $DEB"
[ "$(field Package)" = tessaro ] || problem "Package is '$(field Package)'"
[ "$(field Version)" = "$VERSION" ] || problem "Version is '$(field Version)', not $VERSION"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || problem "Architecture is '$(field Architecture)'"
# Each runtime need as its own package name in Depends (a versioned one for linked libraries).
depends="$(field Depends)"
for need in libwebkit2gtk-4.1-0 libsecret-1-0 libcurl4 libsodium23 libicu72 libssl3 ffmpeg \
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav; do
  grep -Eq "(^|, )$need( \([^)]*\))?(,|$)" <<<"$depends" || problem "Depends lacks $need: $depends"
done
# Nothing in Depends that is only a development or build package.
if grep -Eq -- '-dev( |,|$)|build-essential|cmake' <<<"$depends"; then problem "Depends names a build package: $depends"; fi
grep -Eq "(^|, )gnome-keyring(,| |$)" <<<"$(field Recommends)" || problem "Recommends lacks gnome-keyring"
# No maintainer scripts: the desktop, MIME and icon databases are refreshed by their triggers.
control_files="$(dpkg-deb --ctrl-tarfile "$DEB" | tar -t | sed 's#^\./##' | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')"
[ "$control_files" = "control md5sums " ] || problem "control archive holds: $control_files"

echo "-- file list (dpkg-deb -c)"
expected="./usr/bin/tessaro
./usr/share/applications/$ID.desktop
./usr/share/doc/tessaro/changelog.gz
./usr/share/doc/tessaro/copyright
./usr/share/icons/hicolor/128x128/apps/$ID.png
./usr/share/icons/hicolor/256x256/apps/$ID.png
./usr/share/icons/hicolor/48x48/apps/$ID.png
./usr/share/icons/hicolor/512x512/apps/$ID.png
./usr/share/icons/hicolor/64x64/apps/$ID.png
./usr/share/icons/hicolor/scalable/apps/$ID.svg
./usr/share/man/man1/tessaro.1.gz
./usr/share/metainfo/$ID.metainfo.xml
./usr/share/mime/packages/$ID.xml"
listed="$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)"
[ "$listed" = "$expected" ] || problem "files differ from the expected list:
$(diff <(echo "$expected") <(echo "$listed") || true)"
# Owned by root, executable only where it should be.
dpkg-deb -c "$DEB" | awk '$2 != "root/root" { print "not root-owned: " $6; bad = 1 } END { exit bad }' >&2 ||
  problem "files not owned by root"
[ "$(dpkg-deb -c "$DEB" | awk '$6 == "./usr/bin/tessaro" { print $1 }')" = "-rwxr-xr-x" ] ||
  problem "usr/bin/tessaro is not mode 0755"

UNPACKED="$SCRATCH/root"
dpkg-deb -x "$DEB" "$UNPACKED"
# Installed-Size (KiB) covers the files unpacked: at least their bytes, at most one KiB more
# for each file and folder (dpkg rounds each up).
size="$(field Installed-Size)"
bytes="$(find "$UNPACKED" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')"
entries="$(find "$UNPACKED" -mindepth 1 | wc -l)"
if [ "$((size * 1024))" -lt "$bytes" ] || [ "$size" -gt "$((bytes / 1024 + entries + 1))" ]; then
  problem "Installed-Size $size KiB does not match $bytes bytes in $entries entries"
fi
for size_dir in 48 64 128 256 512; do
  png="$UNPACKED/usr/share/icons/hicolor/${size_dir}x${size_dir}/apps/$ID.png"
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size_dir}x${size_dir}" ] ||
    problem "icon $png is not ${size_dir}x${size_dir}"
done

echo "-- desktop entry, metainfo, MIME type"
desktop="$UNPACKED/usr/share/applications/$ID.desktop"
desktop-file-validate "$desktop" || problem "desktop-file-validate failed"
for line in "Categories=AudioVideo;Video;AudioVideoEditing;" "MimeType=application/x-tessaro-project;" \
  "StartupWMClass=Tessaro" "Icon=$ID"; do
  grep -qxF "$line" "$desktop" || problem "the desktop entry lacks $line"
done
grep -Eq '^Exec=tessaro %[fFuU]$' "$desktop" || problem "the desktop entry's Exec takes no files"
appstreamcli validate --no-net --pedantic "$UNPACKED/usr/share/metainfo/$ID.metainfo.xml" ||
  problem "appstreamcli validate failed"
grep -qF "<release version=\"$VERSION\"" "$UNPACKED/usr/share/metainfo/$ID.metainfo.xml" ||
  problem "the metainfo names no release $VERSION"
# The MIME definition as the desktop reads it: a database built from it alone, and the file
# manager's view of a project file with the desktop entry as its default application.
share="$SCRATCH/share"
mkdir -p "$share/mime/packages" "$share/applications"
cp "$UNPACKED/usr/share/mime/packages/$ID.xml" "$share/mime/packages/"
cp "$desktop" "$share/applications/"
XDG_DATA_DIRS="$share:/usr/share" update-mime-database "$share/mime" || problem "update-mime-database rejected the MIME definition"
update-desktop-database "$share/applications" || problem "update-desktop-database failed"
printf '{\n  "id": "x"\n}\n' >"$SCRATCH/River.tessaro"
cp "$SCRATCH/River.tessaro" "$SCRATCH/LOUD.TESSARO"
for file in River.tessaro LOUD.TESSARO; do
  type="$(XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$SCRATCH/nohome" \
    gio info -a standard::content-type "$SCRATCH/$file" | sed -n 's/^ *standard::content-type: //p')"
  [ "$type" = application/x-tessaro-project ] || problem "$file reads as '$type'"
done
# The entry's TryExec must find the executable, as it would once installed.
handler="$(PATH="$UNPACKED/usr/bin:$PATH" XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$SCRATCH/nohome" XDG_CONFIG_HOME="$SCRATCH/nohome" \
  gio mime application/x-tessaro-project 2>/dev/null | sed -n 's/^Default application .*: //p')"
[ "$handler" = "$ID.desktop" ] || problem "a project file opens with '$handler', not $ID.desktop"

echo "-- lintian"
lintian_out="$(lintian --allow-root --tag-display-limit 0 "$DEB" 2>&1 || true)"
[ -z "$lintian_out" ] || echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then problem "lintian reports errors"; fi

echo "-- the unpacked executable under X"
if [ -z "${DISPLAY:-}" ]; then
  problem "no DISPLAY to start the application on"
else
  home="$SCRATCH/home"
  mkdir -p "$home/.local/share" "$home/.config" "$home/.cache" "$home/Documents"
  run_env=(env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
    XDG_CACHE_HOME="$home/.cache" NO_AT_BRIDGE=1)
  "${run_env[@]}" dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1"; exec "$2"' \
    sh "$SCRATCH/bus" "$UNPACKED/usr/bin/tessaro" >"$SCRATCH/app.log" 2>&1 &
  APP_PID=$!
  # The window, by its title and class (the desktop entry's StartupWMClass).
  window=""
  for _ in $(seq 1 150); do
    window="$(xwininfo -root -tree 2>/dev/null |
      awk '/"Tessaro": \("tessaro" "Tessaro"\)/ && $0 ~ /1200x800/ { print $1; exit }')"
    [ -n "$window" ] && break
    sleep 0.2
  done
  # The views as drawn in the window's default 1200x800: the home view's primary button ("New
  # Project", the icon's gold) at the left of its row of actions; a project's own views name
  # the project beside the title in the header, where the home view has only the header's colour.
  snap() { xwd -silent -id "$window" >"$SCRATCH/window.xwd" 2>/dev/null; }
  colours() { convert "xwd:$SCRATCH/window.xwd" -crop "$1" +repage -format %c histogram:info:- 2>/dev/null; }
  home_shown() {
    snap && [ "$(colours 6x24+387+289 | awk '{ print $3 }' | tr '\n' ' ')" = "#D4A843 " ]
  }
  project_shown() {
    snap && [ "$(colours 6x24+387+289 | grep -c '#D4A843')" -eq 0 ] &&
      [ "$(colours 40x14+150+20 | wc -l)" -gt 1 ]
  }
  keep_snapshot() {
    [ -n "${TESSARO_PACKAGE_SNAPSHOTS:-}" ] && convert "xwd:$SCRATCH/window.xwd" "$TESSARO_PACKAGE_SNAPSHOTS/$1.png"
    return 0
  }
  at_home=0
  if [ -z "$window" ]; then
    problem "no Tessaro window appeared; the log:
$(tail -n 20 "$SCRATCH/app.log")"
  else
    for _ in $(seq 1 100); do
      home_shown && { at_home=1; break; }
      sleep 0.2
    done
    keep_snapshot home
    [ "$at_home" -eq 1 ] || problem "the window does not show the home view"
    [ -f "$home/.local/share/$ID/state/access.json" ] || problem "the grant store was not made"
  fi
  if [ "$at_home" -eq 1 ]; then
    # A second launch naming a project hands it to the running one and ends.
    project="$home/Documents/River.tessaro"
    printf '{\n  "id": "a1",\n  "name": "River",\n  "filePath": "%s",\n  "exportFolder": "%s",\n  "createdAt": "2026-12-01T09:00:00.000Z",\n  "updatedAt": "2026-12-01T09:00:00.000Z",\n  "settings": { "frameRate": 25, "resolution": { "width": 1920, "height": 1080 }, "multiTrackExport": true },\n  "context": { "description": "", "tone": "", "targetAudience": "", "requiredBeats": "", "speakerProminence": "" },\n  "transcripts": [],\n  "narratives": [],\n  "currentNarrativeIndex": -1\n}\n' \
      "$project" "$home/Documents" >"$project"
    if ! (cd "$home/Documents" && "${run_env[@]}" DBUS_SESSION_BUS_ADDRESS="$(cat "$SCRATCH/bus")" \
      timeout 20 "$UNPACKED/usr/bin/tessaro" River.tessaro); then
      problem "the second launch did not end at once with status 0"
    fi
    # Granted and in the recent list, as the grant store on disk says.
    store_has() {
      node -e 'const [file, path] = process.argv.slice(1);
        const s = JSON.parse(require("fs").readFileSync(file, "utf8"));
        const granted = JSON.stringify(s.files ?? "").includes(JSON.stringify(path));
        process.exit((s.projects ?? []).includes(path) && granted ? 0 : 1);' \
        "$home/.local/share/$ID/state/access.json" "$project" 2>/dev/null
    }
    listed=0
    for _ in $(seq 1 50); do
      store_has && { listed=1; break; }
      sleep 0.2
    done
    [ "$listed" -eq 1 ] || problem "the project a second launch named was not granted and listed"
    # The project's own view replaces the home view.
    opened=0
    for _ in $(seq 1 100); do
      project_shown && { opened=1; break; }
      sleep 0.2
    done
    keep_snapshot opened
    [ "$opened" -eq 1 ] || problem "the window does not show the project a second launch named"
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "package: $DEB failed its checks" >&2
  exit 1
fi
echo "package: $DEB passed its checks"
