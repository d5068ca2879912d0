#!/bin/sh
# Builds the update benchmark (the `bench` preset: release build with the test seams) and
# runs it for 100 MiB and 1 GiB images. Not part of ctest: it measures, it does not assert.
#   bench/update/run.sh [sizes in MiB...]      (default: 100 1024)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build="$repo/build/bench"
log="$repo/build/update_bench_build.log"
mkdir -p "$repo/build"
cd "$repo"
if ! { { [ -f "$build/CMakeCache.txt" ] || cmake --preset bench; } &&
       cmake --build --preset bench --target update_bench -j "${JOBS:-2}"; } >"$log" 2>&1; then
  tail -40 "$log" >&2
  echo "[update-bench] build failed, see $log" >&2
  exit 1
fi
work=$(mktemp -d /tmp/tessaro-update-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- 100 1024
"$build/tests/functional/update/update_bench" "$work" "$@"
