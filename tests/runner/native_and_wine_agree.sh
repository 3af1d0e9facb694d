#!/usr/bin/env bash
# The native runner (the plug-in linked in) and the 32-bit and 64-bit ones under Wine (each with
# its tavrel.vdf) write the same bytes for the same video: a test clip through a fade in, a hold
# and a fade out of a logo pulled back into the bottom-right corner, with a soft-edged mask and
# without; each also with every kernel set forced through TAVREL_KERNELS. Needs the build trees
# native, win32 and win64; runs without a display.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=build/native/bin/runner
work=build/native-and-wine
rm -rf "$work"
mkdir -p "$work"

ffmpeg -v error -f lavfi -i testsrc2=size=320x180:rate=25:duration=2 \
    -f rawvideo -pix_fmt bgr0 "$work/clip.bgr0"
convert -size 120x40 xc:'#1b2a49' -fill '#f2c14e' -font DejaVu-Sans-Bold -pointsize 28 \
    -gravity center -annotate +0+0 'Tavrel' -type TrueColor BMP3:"$work/logo.bmp"
convert -size 120x40 xc:black -fill white -draw 'roundrectangle 4,4 115,35 14,14' -blur 0x4 \
    -type TrueColor BMP3:"$work/mask.bmp"

. tests/support/wine_servers.sh
start_wine_servers build/win32 build/win64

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
    local kernels width out agree=1
    for kernels in plain sse2 avx2; do
        out=$work/$name-native-$kernels.bgr0
        env -u DISPLAY TAVREL_KERNELS=$kernels "$native" "${settings[@]}" <"$work/clip.bgr0" >"$out"
        cmp "$reference" "$out" || agree=0
        for width in 32 64; do
            out=$work/$name-wine$width-$kernels.bgr0
            env -u DISPLAY TAVREL_KERNELS=$kernels build/win$width/wine-run \
                build/win$width/bin/runner.exe build/win$width/bin/tavrel.vdf "${settings[@]}" \
                <"$work/clip.bgr0" >"$out"
            cmp "$reference" "$out" || agree=0
        done
    done
    if [ $agree = 1 ]; then
        echo "$name: native and the 32-bit and 64-bit runners under Wine agree on all" \
            "$(stat -c %s "$reference") bytes, with TAVREL_KERNELS set to each of plain, sse2" \
            "and avx2"
    else
        status=1
    fi
}
compare masked --opacity 230 --mask "$work/mask.bmp"
compare opaque --opacity 255
exit $status
