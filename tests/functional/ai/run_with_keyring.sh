#!/bin/sh
# Runs a test program against a throw-away GNOME Keyring in a D-Bus session of its own, with a
# temporary HOME and XDG folders, so the developer's own keyring is never touched.
#   run_with_keyring.sh <program> [args...]
set -eu

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-keyring-XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run"
export HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK DBUS_SESSION_BUS_ADDRESS

# Inside the new session: start the keyring unlocked with a random password, wait until it owns
# the Secret Service name, run the program, then stop the daemon we started (by its PID).
session_script='
set -u
PW=$(od -An -N16 -tx1 /dev/urandom | tr -d " \n")
printf %s "$PW" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$XDG_RUNTIME_DIR/daemon.out" 2>&1 &
daemon=$!
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "[keyring] gnome-keyring-daemon did not come up" >&2
    cat "$XDG_RUNTIME_DIR/daemon.out" >&2
    kill "$daemon" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
status=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
exit $status
'
dbus-run-session -- sh -c "$session_script" sh "$@"
