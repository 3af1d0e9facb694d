#!/usr/bin/env bash
# The 32-bit and the 64-bit tavrel.vdf write the same transcript of one table of scenarios
# (tests/plugin/module_transcript.cpp), byte for byte; so does the plug-in linked into the native
# build, but for the loader's boxes, which are Windows' own. Needs the build trees win32 and
# win64, and uses native when it is there; runs without a display.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=build/modules-agree
rm -rf "$work"
mkdir -p "$work"

. tests/support/wine_servers.sh
start_wine_servers build/win32 build/win64

transcript() { # name, then the program and its module
    local name=$1
    shift
    mkdir -p "$work/$name"
    (cd "$work/$name" && env -u DISPLAY "$@" "$PWD/../$name.txt")
}
transcript win32 "$PWD/build/win32/wine-run" "$PWD/build/win32/bin/module_transcript.exe" \
    "$PWD/build/win32/bin/tavrel.vdf"
transcript win64 "$PWD/build/win64/wine-run" "$PWD/build/win64/bin/module_transcript.exe" \
    "$PWD/build/win64/bin/tavrel.vdf"

status=0
lines=$(wc -l <"$work/win32.txt")
if cmp "$work/win32.txt" "$work/win64.txt"; then
    echo "32-bit and 64-bit modules agree on all $lines lines of the transcript"
else
    status=1
fi
if [ -x build/native/bin/module_transcript ]; then
    transcript native "$PWD/build/native/bin/module_transcript" - 2>/dev/null
    if cmp <(grep -v '^  box: ' "$work/win32.txt") "$work/native.txt"; then
        echo "the native build agrees with them but for the loader's boxes"
    else
        status=1
    fi
fi
exit $status
