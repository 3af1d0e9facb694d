#!/usr/bin/env bash
# The native runner (the plug-in linked in) and the 32-bit one under Wine (tavrel.vdf) write the
# same bytes for the same video: a test clip through a fade in, a hold and a fade out of a logo
# pulled back into the bottom-right corner, with a soft-edged mask and without; each also with
# every kernel set forced through TAVREL_KERNELS. Needs both build trees (native and win32); runs
# without a display.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=build/native/bin/runner
wine_run=build/win32/wine-run
work=build/native-and-wine
rm -rf "$work"
mkdir -p "$work"

ffmpeg -v error -f lavfi -i testsrc2=size=320x180:rate=25:duration=2 \
    -f rawvideo -pix_fmt bgr0 "$work/clip.bgr0"
convert -size 120x40 xc:'#1b2a49' -fill '#f2c14e' -font DejaVu-Sans-Bold -pointsize 28 \
    -gravity center -annotate +0+0 'Tavrel' -type TrueColor BMP3:"$work/logo.bmp"
convert -size 120x40 xc:black -fill white -draw 'roundrectangle 4,4 115,35 14,14' -blur 0x4 \
    -type TrueColor BMP3:"$work/mask.bmp"

# One warm server for all runs; one that is already up serves as well.
if "$wine_run" --server-start; then
    trap '"$wine_run" --server-stop' EXIT
fi

status=0
compare() { # name, then the settings
    local name=$1
    shift
    local settings=(--raw 320x180 --quiet --logo "$work/logo.bmp" --x 250 --y 150 --start 5
        --fade-in 15 --duration 10 --fade-out 15 "$@")
    local reference=$work/$name-native.bgr0
    env -u DISPLAY "$native" "${settings[@]}" <"$work/clip.bgr0" >"$reference"
    if cmp -s "$work/clip.bgr0" "$reference"; then
        echo "$name: the filter changed nothing"
        status=1
        return
    fi
    local kernels out agree=1
    for kernels in plain sse2 avx2; do
        out=$work/$name-native-$kernels.bgr0
        env -u DISPLAY TAVREL_KERNELS=$kernels "$native" "${settings[@]}" <"$work/clip.bgr0" >"$out"
        cmp "$reference" "$out" || agree=0
        out=$work/$name-wine-$kernels.bgr0
        env -u DISPLAY TAVREL_KERNELS=$kernels "$wine_run" build/win32/bin/runner.exe \
            build/win32/bin/tavrel.vdf "${settings[@]}" <"$work/clip.bgr0" >"$out"
        cmp "$reference" "$out" || agree=0
    done
    if [ $agree = 1 ]; then
        echo "$name: native and Wine agree on all $(stat -c %s "$reference") bytes," \
            "with TAVREL_KERNELS set to each of plain, sse2 and avx2"
    else
        status=1
    fi
}
compare masked --opacity 230 --mask "$work/mask.bmp"
compare opaque --opacity 255
exit $status
