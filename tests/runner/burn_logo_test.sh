#!/usr/bin/env bash
# script/burn-logo, the README's pipeline: a clip with audio gets a PNG logo; with a missing logo
# the whole pipeline fails and leaves no output file. Takes the runner to use.
set -euo pipefail
export TAVREL_RUNNER=$1
burn=$(cd "$(dirname "$0")/../.." && pwd)/script/burn-logo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ffmpeg -v error -f lavfi -i testsrc2=size=320x180:rate=25:duration=1 -f lavfi \
    -i sine=frequency=440:duration=1 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest in.mp4
convert -size 60x20 xc:none -fill '#f2c14e' -draw 'roundrectangle 0,0 59,19 6,6' logo.png

status=0
"$burn" in.mp4 out.mp4 --logo logo.png --x 250 --y 150 --start 0 --quiet || status=$?
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 out.mp4 2>/dev/null || true)
audio=$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 out.mp4 \
    2>/dev/null || true)
if [ "$status" -ne 0 ] || [ "$frames" != 25 ] || [ "$audio" != aac ]; then
    echo "burn-logo with a PNG logo: exit $status, $frames frames, audio '$audio'"
    exit 1
fi

status=0
"$burn" in.mp4 failed.mp4 --logo missing.png 2>err.txt || status=$?
if [ "$status" -eq 0 ] || [ -n "$(ls -A | grep -v '^\(in.mp4\|out.mp4\|logo.png\|err.txt\)$')" ] ||
    ! grep -q "runner: the logo missing.png: cannot open: No such file or directory" err.txt; then
    echo "burn-logo with a missing logo: exit $status, files: $(ls -A | tr '\n' ' ')"
    cat err.txt
    exit 1
fi
echo "burn-logo: 25 frames and the audio with a PNG logo; a missing logo fails and writes nothing"
