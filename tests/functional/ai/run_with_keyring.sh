#!/bin/sh
# Runs a test program against a throw-away GNOME Keyring with a temporary HOME and XDG folders.
#   run_with_keyring.sh <program> [args...]
set -eu

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-keyring-XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache"
HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run"
export HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR

sh "$(dirname "$0")/../../support/in_keyring_session.sh" "$@"
