#!/bin/sh
# Runs a command in a D-Bus session of its own with an unlocked, throw-away GNOME Keyring, so
# the developer's own keyring is never touched. The caller chooses XDG_RUNTIME_DIR (and HOME
# and the XDG data folder, where the keyring is kept).
#   in_keyring_session.sh <program> [args...]
set -eu
: "${XDG_RUNTIME_DIR:?XDG_RUNTIME_DIR must name a private folder}"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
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
exec dbus-run-session -- sh -c "$session_script" sh "$@"
