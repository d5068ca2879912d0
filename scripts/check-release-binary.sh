#!/usr/bin/env bash
# A release executable must not carry any test seam: automation, the accessibility audit,
# scripted dialogs, the service endpoint map, stand-in tool paths or test keys. Their switches
# and variables are all named so that their text shows up in the binary when compiled in.
set -euo pipefail
bin="$1"
[ -x "$bin" ] || { echo "no executable at $bin" >&2; exit 1; }
found=0
for marker in -- "--automation" "TESSARO_TEST_" "__TESSARO_AUTOMATION__ = true" "automation-started" "create-web-view" "/*! axe v"; do
  [ "$marker" = "--" ] && continue
  if grep -a -q -F -- "$marker" "$bin"; then
    echo "release binary contains test seam marker: $marker" >&2
    found=1
  fi
done
if [ "$found" -ne 0 ]; then exit 1; fi
echo "release binary: no test seams found"
