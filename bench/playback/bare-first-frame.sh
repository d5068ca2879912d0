#!/usr/bin/env bash
# Time from starting the bare platform's player (GStreamer, as the web view uses it) to its
# first decoded video frame and first audio sample of a generated 10-minute H.264/AAC file
# (BENCH_MINUTES long), process start included. The baseline for the in-app figure (press play
# to first frame).
#
#   bench/playback/bare-first-frame.sh [runs]
set -euo pipefail
runs="${1:-5}"
minutes="${BENCH_MINUTES:-10}"
seconds=$((minutes * 60))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/interview.mp4"
ffmpeg -v error -y -f lavfi -i "aevalsrc=sin(2*PI*(440+110*floor(t/2))*t):s=48000:d=$seconds" \
  -f lavfi -i "testsrc=s=1920x1080:r=25:d=$seconds" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
  -c:a aac -shortest "$file"
for what in video audio; do
  if [ "$what" = video ]; then
    pipeline="filesrc location=$file ! qtdemux ! h264parse ! avdec_h264 ! fakesink num-buffers=1"
  else
    pipeline="filesrc location=$file ! qtdemux ! aacparse ! avdec_aac ! fakesink num-buffers=1"
  fi
  total=0
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    gst-launch-1.0 -q $pipeline > /dev/null
    end=$(date +%s%N)
    total=$((total + (end - start) / 1000000))
  done
  echo "[playback] bare GStreamer, first $what buffer of a $minutes-minute 1080p file: $((total / runs)) ms (mean of $runs, process start included)"
done
