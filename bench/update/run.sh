#!/bin/sh
# Builds the update benchmark (release build with the test seams, its own build folder) and
# runs it for 100 MiB and 1 GiB images. Not part of ctest: it measures, it does not assert.
#   bench/update/run.sh [sizes in MiB...]      (default: 100 1024)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build="$repo/build/bench-update"
log="$build/update_bench_build.log"
mkdir -p "$build"
if ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSARO_TESTING=ON \
         -DTESSARO_BUILD_UI=OFF &&
       cmake --build "$build" --target update_bench -j2; } >"$log" 2>&1; then
  tail -40 "$log" >&2
  echo "[update-bench] build failed, see $log" >&2
  exit 1
fi
work=$(mktemp -d /tmp/tessaro-update-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- 100 1024
"$build/tests/functional/update/update_bench" "$work" "$@"
