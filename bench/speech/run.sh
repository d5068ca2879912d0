#!/bin/sh
# Builds the speech benchmark (the `bench` preset: release build with the test seams) and runs:
#  - the upload of a file of each size to a loopback TLS server, against `curl -T` of the same
#    file to the same server in the same run (with a length, and chunked from standard input as
#    the application sends it), with the peak memory of each uploading process;
#  - the same file as a transcription on this machine (a multipart form over plain HTTP to a
#    loopback server), with its peak memory: the file must be streamed, not held;
#  - the extraction of a 10-minute video (BENCH_MINUTES long; made with ffmpeg's test sources at
#    low resolution) against the same ffmpeg command run alone.
# Each figure is the median of three runs. Not part of ctest: it measures, it does not assert
# (except that every upload arrived whole). Every file lives in one folder under /tmp, removed
# at the end.
#   bench/speech/run.sh [sizes in MiB...]      (default: 100 1024)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build="$repo/build/bench"
cd "$repo"
[ -f "$build/CMakeCache.txt" ] || cmake --preset bench >/dev/null
cmake --build --preset bench --target speech_bench -j "${JOBS:-2}" >/dev/null
bench="$build/tests/functional/speech/speech_bench"
ffmpeg=$(command -v ffmpeg)
[ $# -gt 0 ] || set -- 100 1024
minutes="${BENCH_MINUTES:-10}"
seconds=$((minutes * 60))

work=$(mktemp -d /tmp/tessaro-speech-bench.XXXXXX)
server_pid=""
local_pid=""
cleanup() {
  for pid in $server_pid $local_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$bench" serve >"$work/server.txt" &
server_pid=$!
while [ ! -s "$work/server.txt" ]; do sleep 0.1; done
read -r port ca <"$work/server.txt"
"$bench" local-serve >"$work/local.txt" &
local_pid=$!
while [ ! -s "$work/local.txt" ]; do sleep 0.1; done
read -r local_port <"$work/local.txt"
connect="api.assemblyai.com:443:127.0.0.1:$port"
url="https://api.assemblyai.com/v2/upload"

# run <name> <stdin> <command...>: three runs; leaves the medians of the wall-clock seconds,
# the peak resident memory (KiB) and the CPU seconds (user + system) in "$name"_s,
# "$name"_kib and "$name"_cpu, and the last output in $work/out.txt. The machine may be shared,
# so the CPU time is the steadier figure of the work done.
run() {
  name=$1
  input=$2
  shift 2
  : >"$work/runs.txt"
  for _ in 1 2 3; do
    if ! /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" "$@" <"$input" >"$work/out.txt" \
      2>"$work/err.txt"; then
      cat "$work/err.txt" >&2
      exit 1
    fi
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$work/time.txt" >>"$work/runs.txt"
  done
  eval "${name}_s=$(sort -n -k1 "$work/runs.txt" | sed -n 2p | cut -d' ' -f1)"
  eval "${name}_kib=$(sort -n -k2 "$work/runs.txt" | sed -n 2p | cut -d' ' -f2)"
  eval "${name}_cpu=$(sort -n -k3 "$work/runs.txt" | sed -n 2p | cut -d' ' -f3)"
}

expect_upload() {
  if ! grep -q "$1" "$work/out.txt"; then
    echo "upload did not arrive whole ($2): $(cat "$work/out.txt")" >&2
    exit 1
  fi
}

echo "upload to a loopback TLS server (median of 3; MB = 10^6 bytes)"
printf '%-8s %-22s %8s %9s %8s %13s\n' size client seconds MB/s CPU-s peak-RSS-KiB
for mib in "$@"; do
  file="$work/upload.bin"
  head -c $((mib * 1048576)) /dev/urandom >"$file"
  expected="$(sha256sum "$file" | cut -d' ' -f1)-$((mib * 1048576))"
  cat "$file" >/dev/null  # every client reads from the page cache

  run app /dev/null "$bench" upload "$file" "$port" "$ca"
  expect_upload "$expected" tessaro
  run curl /dev/null curl -sS -o - -X POST -T "$file" --cacert "$ca" --connect-to "$connect" \
    -H "authorization: bench-key" -H "content-type: application/octet-stream" "$url"
  expect_upload "$expected" "curl -T file"
  run chunked "$file" curl -sS -o - -X POST -T - --cacert "$ca" --connect-to "$connect" \
    -H "authorization: bench-key" -H "content-type: application/octet-stream" "$url"
  expect_upload "$expected" "curl -T -"
  run here /dev/null "$bench" local-upload "$file" "$local_port"
  expect_upload "$expected" "on this machine"

  for client in app curl chunked here; do
    eval "s=\$${client}_s kib=\$${client}_kib cpu=\$${client}_cpu"
    case $client in
      app) label="tessaro upload_file" ;;
      curl) label="curl -T file (length)" ;;
      chunked) label="curl -T - (chunked)" ;;
      here) label="tessaro on this machine" ;;
    esac
    # A tiny upload may finish within GNU time's resolution.
    printf '%-8s %-22s %8s %9.1f %8s %13s\n' "${mib}MiB" "$label" "$s" \
      "$(echo "if ($s > 0) $mib * 1.048576 / $s else 0" | bc -l)" "$cpu" "$kib"
  done
  printf '%-8s tessaro / curl -T file: time %.2f, CPU %.2f\n' "${mib}MiB" \
    "$(echo "$app_s / $curl_s" | bc -l)" "$(echo "$app_cpu / $curl_cpu" | bc -l)"
  rm -f "$file"
done

echo
echo "extraction of a $minutes-minute video (160x120, 25 fps, H.264 + AAC tone; median of 3)"
video="$work/interview.mp4"
"$ffmpeg" -nostdin -hide_banner -loglevel error \
  -f lavfi -i "testsrc=size=160x120:rate=25:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:duration=$seconds" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest -y "$video"
run extract /dev/null "$bench" extract "$ffmpeg" "$video" "$work"
wav_bytes=$(cat "$work/out.txt")
run plain /dev/null "$ffmpeg" -protocol_whitelist file \
  -format_whitelist mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mxf,wav,mp3,aac,flac,ogg \
  -i "file:$video" -vn -acodec pcm_s16le -ar 16000 -ac 1 -y "file:$work/plain.wav"
printf '%-32s %8s %8s %13s\n' step seconds CPU-s peak-RSS-KiB
printf '%-32s %8s %8s %13s\n' "tessaro extract_audio" "$extract_s" "$extract_cpu" "$extract_kib"
printf '%-32s %8s %8s %13s\n' "ffmpeg alone, same arguments" "$plain_s" "$plain_cpu" "$plain_kib"
printf 'WAV bytes: tessaro %s, ffmpeg alone %s; time ratio %.2f\n' "$wav_bytes" \
  "$(stat -c %s "$work/plain.wav")" "$(echo "$extract_s / $plain_s" | bc -l)"
