#!/usr/bin/env bash
# Runs every example command of the release's README.txt as it stands there, in the unpacked
# archive's folder, with both widths (runner32 with plugins, under the 32-bit build's Wine, and
# runner64 with plugins64), and checks that each one draws the logo: the picture changes where
# the logo goes, and the BMPs it says it keeps are there. The dialog of a --configure example is
# answered with Enter once it shows. Needs an X display, the build trees win32 and win64 (their
# Wine prefixes), ffmpeg and xdotool.
#   tests/release/readme_commands.sh UNPACKED-ARCHIVE
set -euo pipefail
tavrel=$(cd "$(dirname "$0")/../.." && pwd)
unpacked=$(cd "$1" && pwd)
work=$(mktemp -d)
. "$tavrel/tests/support/wine_servers.sh"
start_wine_servers "$tavrel/build/win32" "$tavrel/build/win64"
trap 'cd /; rm -rf "$work"; for tree in "${wine_servers_started[@]}"; do "$tree/wine-run" --server-stop; done' EXIT
status=0
fail() {
    echo "README.txt: $*"
    status=1
}

readme=$unpacked/README.txt
grep -q bgra "$readme" && fail "names bgra, which makes ffmpeg take the fourth byte for alpha"
mapfile -t commands < <(tr -d '\r' <"$readme" | sed -n 's/^  \(\(runner64\\runner\.exe plugins64\\\|ffmpeg -\).*\)/\1/p')
[ ${#commands[@]} -ge 4 ] || fail "has ${#commands[@]} example commands, not the four expected"

# What the examples take: a PNG logo with a soft edge, a frame, and a short 720p clip with sound,
# tagged BT.709 as the example's colour options expect.
cd "$work"
convert -size 64x32 xc:none -fill '#f2c14e' -draw 'roundrectangle 0,0 63,31 8,8' -blur 0x1 \
    PNG32:logo.png
ffmpeg -v error -nostdin -f lavfi -i testsrc2=size=320x180 -frames:v 1 -pix_fmt bgr24 frame.bmp
ffmpeg -v error -nostdin -f lavfi -i testsrc2=size=1280x720:rate=25:duration=1 -f lavfi \
    -i sine=frequency=440:duration=1 -vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p \
    -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv -c:v libx264 \
    -preset ultrafast -c:a aac -shortest in.mp4
cp -r "$unpacked"/. .

# How many bytes of the 64x32 rectangle at X,Y of frame FRAME differ by more than 24 between two
# pictures (a lossy encoding moves them less).
changed_bytes() { # a, b, x, y, frame
    local crop="select=eq(n\\,$5),crop=64:32:$3:$4"
    cmp -l <(ffmpeg -v error -nostdin -i "$1" -vf "$crop" -frames:v 1 -f rawvideo -pix_fmt rgb24 -) \
        <(ffmpeg -v error -nostdin -i "$2" -vf "$crop" -frames:v 1 -f rawvideo -pix_fmt rgb24 -) |
        awk 'function octal(s,   v, i) { v = 0; for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
             { d = octal($2) - octal($3); if (d > 24 || d < -24) n++ } END { print n + 0 }' || true
}

for width in 32 64; do
    wine_run=$tavrel/build/win$width/wine-run
    saved=$("$wine_run" winepath -u 'C:\logos' 2>/dev/null)
    for line in "${commands[@]}"; do
        [ $width = 64 ] || line=$(sed 's/runner64\\\(runner\.exe\) plugins64\\/runner32\\\1 plugins\\/g' <<<"$line")
        what="runner$width: ${line:0:100}..."
        rm -rf filtered.bmp out.mp4 printed.txt "$saved"
        # As cmd.exe passes it, where a backslash is no escape, and each runner through Wine.
        command=$(sed -e 's/\\/\\\\/g' -e 's/runner[0-9]*\\\\runner\.exe/"$wine_run" &/g' <<<"$line")
        result=0
        set -f
        if [[ $line = *--configure* ]]; then
            eval "$command" >printed.txt 2>errors.txt &
            pid=$!
            dialog=$(timeout 60 xdotool search --sync --name '^filter : tavrel$' 2>/dev/null |
                head -n 1) || true
            if [ -n "$dialog" ]; then
                timeout 10 xdotool windowfocus --sync "$dialog" key --clearmodifiers Return \
                    2>/dev/null || true
            fi
            # A dialog that did not take the key, or never showed, must not hold up the run.
            for _ in $(seq 300); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill "$pid" 2>/dev/null || true
            wait "$pid" || result=$?
            [ -n "$dialog" ] || fail "$what: no dialog showed"
        else
            eval "$command" >printed.txt 2>errors.txt || result=$?
        fi
        set +f
        if [ $result -ne 0 ]; then
            fail "$what: exit $result"
            tail -n 5 errors.txt
            continue
        fi
        x=$(sed -n 's/.*--x \([0-9]*\).*/\1/p' <<<"$line")
        y=$(sed -n 's/.*--y \([0-9]*\).*/\1/p' <<<"$line")
        if [[ $line = *filtered.bmp* ]]; then
            n=$(changed_bytes frame.bmp filtered.bmp "$x" "$y" 0)
        else
            n=$(changed_bytes in.mp4 out.mp4 "$x" "$y" 24)
        fi
        [ "$n" -ge 2048 ] || fail "$what: the logo's place changed in $n of 6144 bytes"
        if [[ $line = *--save-bmp* ]]; then
            [ -f "$saved/logo.bmp" ] && [ -f "$saved/logo-mask.bmp" ] ||
                fail "$what: C:\\logos holds no logo.bmp and logo-mask.bmp"
            grep -qF 'C:\\logos\\logo.bmp' printed.txt errors.txt ||
                fail "$what: printed no line naming C:\\logos\\logo.bmp"
        fi
    done
    rm -rf "$saved"
done

[ $status -eq 0 ] && echo "README.txt: its ${#commands[@]} example commands draw the logo, with either width"
exit $status
