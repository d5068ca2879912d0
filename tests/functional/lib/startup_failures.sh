#!/usr/bin/env bash
# Without a usable grant store the application must not start: it prints the store's message
# and exits non-zero instead of serving commands.
set -u
app="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

expect_failure() {
  local name="$1" message="$2"
  shift 2
  local out rc
  # A session bus of its own: the application registers its single instance there. The output
  # goes to a file, not a pipe: a helper the desktop starts for the application (the
  # accessibility registry) outlives it with the same output, and a pipe would then never end.
  timeout 60 dbus-run-session -- "$@" >"$work/out" 2>&1
  rc=$?
  out="$(cat "$work/out")"
  if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ]; then
    echo "FAIL $name: exit code $rc"
    status=1
  elif ! grep -qF -- "$message" <<<"$out"; then
    echo "FAIL $name: output lacks \"$message\":"
    echo "$out"
    status=1
  else
    echo "ok   $name"
  fi
}

expect_failure "no HOME" "Cannot determine home directory" \
  env -u HOME XDG_DATA_HOME="$work/data" "$app"

# The state folder cannot be created because a file stands where it should be.
mkdir -p "$work/home" "$work/data/com.tessaro.editor"
touch "$work/data/com.tessaro.editor/state"
expect_failure "state folder blocked" "Failed to create the app data folder: " \
  env HOME="$work/home" XDG_DATA_HOME="$work/data" "$app"

exit $status
