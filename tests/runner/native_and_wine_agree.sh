#!/usr/bin/env bash
# The native runner (the plug-in linked in) and the 32-bit and 64-bit ones under Wine (each with
# its tavrel.vdf) write the same bytes for the same video: a test clip through a fade in, a hold
# and a fade out of a logo pulled back into the bottom-right corner, with a soft-edged mask and
# without. Needs the build trees native, win32 and win64; runs without a display.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=build/native/bin/runner
work=build/native-and-wine
rm -rf "$work"
mkdir -p "$work"

ffmpeg -v error -f lavfi -i testsrc2=size=320x180:rate=25:duration=2 \
    -f rawvideo -pix_fmt bgra "$work/clip.bgra"
convert -size 120x40 xc:'#1b2a49' -fill '#f2c14e' -font DejaVu-Sans-Bold -pointsize 28 \
    -gravity center -annotate +0+0 'Tavrel' -type TrueColor BMP3:"$work/logo.bmp"
convert -size 120x40 xc:black -fill white -draw 'roundrectangle 4,4 115,35 14,14' -blur 0x4 \
    -type TrueColor BMP3:"$work/mask.bmp"

# One warm server per prefix for all runs; one that is already up serves as well.
started=()
trap 'for tree in "${started[@]}"; do "$tree/wine-run" --server-stop; done' EXIT
for tree in build/win32 build/win64; do
    if "$tree/wine-run" --server-start; then started+=("$tree"); fi
done

status=0
compare() { # name, then the settings
    local name=$1
    shift
    local settings=(--raw 320x180 --quiet --logo "$work/logo.bmp" --x 250 --y 150 --start 5
        --fade-in 15 --duration 10 --fade-out 15 "$@")
    env -u DISPLAY "$native" "${settings[@]}" <"$work/clip.bgra" >"$work/$name-native.bgra"
    if cmp -s "$work/clip.bgra" "$work/$name-native.bgra"; then
        echo "$name: the filter changed nothing"
        status=1
    fi
    for width in 32 64; do
        env -u DISPLAY build/win$width/wine-run build/win$width/bin/runner.exe \
            build/win$width/bin/tavrel.vdf "${settings[@]}" <"$work/clip.bgra" \
            >"$work/$name-wine$width.bgra"
        if cmp "$work/$name-native.bgra" "$work/$name-wine$width.bgra"; then
            echo "$name: native and the $width-bit runner under Wine agree on all" \
                "$(stat -c %s "$work/$name-native.bgra") bytes"
        else
            status=1
        fi
    done
}
compare masked --opacity 230 --mask "$work/mask.bmp"
compare opaque --opacity 255
exit $status
