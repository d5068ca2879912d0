#!/usr/bin/env bash
# Installs everything Tessaro needs to build, run and test on Debian 12, then the interface's
# npm packages. Safe to run again: it skips what is already present.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libsodium-dev libssl-dev openssl
  libcurl4-openssl-dev nlohmann-json3-dev libicu-dev libcpp-httplib-dev zlib1g-dev
  libgtest-dev libgmock-dev clang-format ccache
  gnome-keyring dbus dbus-x11
  ffmpeg xvfb xauth webkit2gtk-driver curl bc time
  # The web view's player: MP4/MOV demuxing, WAV and MP3 (good), H.264 parsing (bad), H.264,
  # AAC and ProRes decoding (libav), sound output, and gst-play for the playback benchmark.
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  gstreamer1.0-pulseaudio gstreamer1.0-alsa gstreamer1.0-tools
  # The Debian package: building it (icons drawn from the SVG), and checking it.
  dpkg-dev librsvg2-bin lintian desktop-file-utils appstream shared-mime-info
  libglib2.0-bin x11-utils x11-apps imagemagick
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "[setup] installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian 12's own Node.js (18) is too old for the interface's build tools; say so plainly
# instead of failing later inside npm.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "[setup] Node.js 20.19 or newer is needed (found $(node --version)); install it from NodeSource or nvm, then run this again" >&2
  exit 1
fi

# The interface's packages, when the lock file changed since the last install.
cd "$ROOT/ui"
stamp=node_modules/.tessaro-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  echo "[setup] npm ci"
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
