#!/usr/bin/env bash
# script/burn-logo, the README's pipeline: a clip with audio gets a PNG logo; with a missing logo
# the whole pipeline fails and leaves no output file; clips of each colour matrix and range come
# back as they were outside the logo, tagged as they were. Takes the runner to use.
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

fail() {
    echo "burn-logo $*"
    status=1
}

result=0
"$burn" in.mp4 out.mp4 --logo logo.png --x 250 --y 150 --start 0 --quiet || result=$?
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 out.mp4 2>/dev/null || true)
audio=$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 out.mp4 \
    2>/dev/null || true)
if [ "$result" -ne 0 ] || [ "$frames" != 25 ] || [ "$audio" != aac ]; then
    fail "with a PNG logo: exit $result, $frames frames, audio '$audio'"
fi

result=0
"$burn" in.mp4 failed.mp4 --logo missing.png 2>err.txt || result=$?
if [ "$result" -eq 0 ] || [ -n "$(ls -A | grep -v '^\(in.mp4\|out.mp4\|logo.png\|err.txt\)$')" ] ||
    ! grep -q "runner: the logo missing.png: cannot open: No such file or directory" err.txt; then
    fail "with a missing logo: exit $result, files: $(ls -A | tr '\n' ' ')"
    cat err.txt
fi

# Colour bars over a gradient, stored losslessly: colours within the gamut, in blocks that line up
# with the chroma's, so that the round trip through BGR can keep every code within 1. The logo at
# (40,20) is opaque from the first frame. Each clip: size, the encoder's matrix and range, and the
# tags the clip carries (none: players assume BT.709 for HD, BT.601 for smaller video).
colours() { # file, size, matrix, range, tags...
    local file=$1 size=$2 matrix=$3 range=$4
    shift 4
    ffmpeg -v error -nostdin -y -f lavfi -i "smptebars=size=$size:rate=25:duration=0.12" -f lavfi \
        -i "gradients=size=$size:rate=25:duration=0.12:seed=1" -filter_complex \
        "[0:v]crop=iw:ih/2:0:0[bars];[1:v]crop=iw:ih/2:0:0[ramp];[bars][ramp]vstack,
         scale=out_color_matrix=$matrix:out_range=$range:flags=neighbor,format=yuv420p" \
        "$@" -c:v libx264 -qp 0 "$file"
}
# The largest difference of two raw yuv420p files of WIDTHxHEIGHT frames in any byte outside the
# rectangle, widened by 2 pixels for the chroma filters: 255 when the sizes differ.
largest_difference_outside() { # a, b, width, height, x, y, rectangle width, rectangle height
    [ "$(stat -c %s "$1")" = "$(stat -c %s "$2" 2>/dev/null)" ] || {
        echo 255
        return
    }
    { cmp -l "$1" "$2" || true; } | awk -v w="$3" -v h="$4" -v x0=$(($5 - 2)) -v y0=$(($6 - 2)) \
        -v x1=$(($5 + $7 + 2)) -v y1=$(($6 + $8 + 2)) '
        function octal(s,   v, i) { v = 0; for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
        {
            o = ($1 - 1) % (w * h * 3 / 2)
            if (o < w * h) { x = o % w; y = int(o / w); s = 1 }
            else { o = (o - w * h) % (w * h / 4); x = 2 * (o % (w / 2)); y = 2 * int(o / (w / 2)); s = 2 }
            if (x + s > x0 && x < x1 && y + s > y0 && y < y1) next
            d = octal($2) - octal($3)
            if (d < 0) d = -d
            if (d > largest) largest = d
        }
        END { print largest + 0 }'
}
# The logo's middle row in the first frame's luma: the logo shows on most of it.
logo_row() { # file, width
    tail -c +$(($2 * 30 + 41)) "$1" | head -c 60
}
probe() {
    ffprobe -v error -select_streams v:0 -show_entries \
        stream=color_space,color_range,color_primaries,color_transfer -of csv=p=0 "$1"
}
while IFS='|' read -r what size matrix range tags; do
    read -ra tags <<<"$tags"
    colours clip.mp4 "$size" "$matrix" "$range" "${tags[@]}"
    result=0
    "$burn" clip.mp4 clip-out.mkv --logo logo.png --x 40 --y 20 --start 0 --fade-in 0 --opacity 255 \
        --quiet -- -c:v ffv1 || result=$?
    ffmpeg -v error -nostdin -y -i clip.mp4 -f rawvideo clip.yuv
    ffmpeg -v error -nostdin -y -i clip-out.mkv -f rawvideo clip-out.yuv 2>/dev/null || true
    width=${size%x*} height=${size#*x}
    outside=$(largest_difference_outside clip.yuv clip-out.yuv "$width" "$height" 40 20 60 20)
    inside=$({ cmp -l <(logo_row clip.yuv "$width") <(logo_row clip-out.yuv "$width") || true; } |
        wc -l)
    if [ "$result" -ne 0 ] || [ "$outside" -gt 1 ] || [ "$inside" -lt 30 ] ||
        [ "$(probe clip-out.mkv)" != "$(probe clip.mp4)" ]; then
        fail "on $what: exit $result, pixels outside the logo up to $outside codes away," \
            "$inside of 60 pixels of the logo's row changed, tags" \
            "'$(probe clip-out.mkv)' for '$(probe clip.mp4)'"
    fi
done <<'EOF'
a BT.709 clip|320x180|bt709|tv|-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv
an untagged SD clip|320x240|smpte170m|tv|
an untagged HD clip|1280x72|bt709|tv|
a full-range BT.601 clip|1280x72|smpte170m|pc|-colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m -color_range pc
EOF

[ $status -eq 0 ] && echo "burn-logo: 25 frames and the audio with a PNG logo; a missing logo" \
    "fails and writes nothing; each matrix and range kept outside the logo"
exit $status
