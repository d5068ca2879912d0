#!/usr/bin/env bash
# Proves scripts/check-includes.sh still catches what it is for: a copy of src/ passes, and the
# same copy with one planted include of each kind fails.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CHECK="$ROOT/scripts/check-includes.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp -r "$ROOT/src" "$WORK/src"

failed=0
expect() {
  local want="$1" what="$2"
  if "$CHECK" "$WORK" >"$WORK/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "include check: expected $want for $what, got $got" >&2
    cat "$WORK/out" >&2
    failed=1
  fi
}

expect pass "the project's own sources"

# Each case: file under src/, line planted at its top, what it shows.
cases=(
  "net/url.cpp|#include \"grants/vault.hpp\"|net including grants (above it)"
  "ai/text.cpp|#include \"lib/dispatcher.hpp\"|ai including lib"
  "update/version.cpp|#include \"speech/upload.hpp\"|update including speech (same level)"
  "base/utf8.cpp|#include \"net/url.hpp\"|base including net"
  "grants/path_parts.cpp|#include \"platform/linux/gtk_dialogs.hpp\"|grants including platform/linux"
  "lib/dispatcher.cpp|#include \"platform/linux/webkit_shell.hpp\"|lib including platform/linux outside start-up"
  "speech/wav_scan.cpp|#include <gtk/gtk.h>|speech including GTK"
  "newmodule/x.cpp|#include \"base/result.hpp\"|a module the check does not know"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line what <<<"$c"
  target="$WORK/src/$file"
  mkdir -p "$(dirname "$target")"
  [ -e "$target" ] && cp "$target" "$WORK/saved" || : >"$WORK/saved"
  { echo "$line"; cat "$WORK/saved"; } >"$target"
  expect fail "$what"
  if [ -s "$WORK/saved" ]; then cp "$WORK/saved" "$target"; else rm -rf "$WORK/src/newmodule"; fi
done

expect pass "the sources with every planted include taken out again"
exit "$failed"
