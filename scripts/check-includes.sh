#!/usr/bin/env bash
# Fails when a core module includes a module above it. The modules, lowest first:
#   base
#   net, platform (interfaces)
#   grants, ai, speech, update      (speech also uses ai's key store and grants' path checks)
#   lib                             (start-up, command table, dispatcher)
# platform/linux and the system's GUI and key-store headers stay behind the platform interfaces:
# only the files in LINUX_INCLUDERS, which choose the system's implementations at start-up, may
# include them.
#
# usage: scripts/check-includes.sh [project root]   (default: this checkout)
set -euo pipefail

ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"

# What each module may include besides itself.
MAY_INCLUDE='
base:
net: base
platform: base
platform/linux: base platform
grants: base platform
ai: base net platform
speech: base net platform grants ai
update: base net platform
lib: base net platform grants ai speech update
main: base net platform grants ai speech update lib
'

# The start-up files that may reach platform/linux and the system headers directly.
LINUX_INCLUDERS='src/main.cpp'

# System headers that belong to platform/linux alone.
SYSTEM_HEADERS='^(gtk|gdk|webkit2|libsoup|libsecret|gio|glib)[/.-]'

files=()
while IFS= read -r -d '' f; do files+=("$f"); done \
  < <(find src -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0 | sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "no sources under $ROOT/src" >&2; exit 1; }

# One pass over every include line of every file.
{ grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${files[@]}" || true; } |
  awk -v rules="$MAY_INCLUDE" -v linux_includers="$LINUX_INCLUDERS" -v sysre="$SYSTEM_HEADERS" '
  BEGIN {
    n = split(rules, lines, "\n")
    for (i = 1; i <= n; i++) {
      if (lines[i] !~ /:/) continue
      mod = lines[i]; sub(/:.*/, "", mod)
      rest = lines[i]; sub(/^[^:]*:/, "", rest)
      known[mod] = 1
      k = split(rest, deps, " ")
      for (j = 1; j <= k; j++) may[mod, deps[j]] = 1
    }
    k = split(linux_includers, l, " ")
    for (j = 1; j <= k; j++) startup[l[j]] = 1
    bad = 0
  }
  function module_of(path,   rel) {
    rel = path; sub(/^src\//, "", rel)
    if (rel ~ /^platform\/linux\//) return "platform/linux"
    if (rel !~ /\//) return "main"
    sub(/\/.*/, "", rel); return rel
  }
  function report(msg) { print msg > "/dev/stderr"; bad = 1 }
  {
    # file:line:text
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    num = rest; sub(/:.*/, "", num)
    text = substr(rest, length(num) + 2)
    from = module_of(file)
    if (!(from in known)) {
      if (!(file in unknown_reported)) report(file ": module \"" from "\" is not in the include check: add it to scripts/check-includes.sh")
      unknown_reported[file] = 1
      next
    }
    if (text ~ /include[[:space:]]*</) {
      target = text; sub(/^[^<]*</, "", target); sub(/>.*/, "", target)
      if (target ~ sysre && from != "platform/linux" && !(file in startup))
        report(file ":" num ": <" target "> belongs behind the platform interfaces")
      next
    }
    target = text; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    if (target !~ /\//) next  # a file beside the includer
    to = target; sub(/\/.*/, "", to)
    if (target ~ /^platform\/linux\//) to = "platform/linux"
    if (to == "platform/linux" && from != "platform/linux") {
      if (!(file in startup))
        report(file ":" num ": includes \"" target "\": only the start-up files in LINUX_INCLUDERS may")
      next
    }
    if (from == to || from == "main") next
    if (!(to in known)) report(file ":" num ": includes \"" target "\" of unknown module \"" to "\"")
    else if (!((from, to) in may)) report(file ":" num ": " from " may not include \"" target "\" (" to " is not below " from ")")
  }
  END { exit bad }
' || {
  echo "Module include direction violated (see docs/ARCHITECTURE.md)." >&2
  exit 1
}
