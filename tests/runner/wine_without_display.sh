#!/usr/bin/env bash
# Under Wine without an X display, runner.exe --configure says so at once, with exit code 1,
# instead of opening a dialog nobody can see or answer. Needs the win32 build tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
unset DISPLAY
wine_run=build/win32/wine-run

# A server started here has no display; one already up serves as well.
if "$wine_run" --server-start; then
    trap '"$wine_run" --server-stop' EXIT
fi

status=0
err=$(timeout 60 "$wine_run" build/win32/bin/runner.exe build/win32/bin/tavrel.vdf --configure \
    --describe 2>&1 >/dev/null) || status=$?
expected="runner: error: --configure needs a display, and Wine runs without one here (no X \
display in DISPLAY): run it on a desktop"
err=${err//$'\r'/}
if [ "$status" -ne 1 ] || [ "$err" != "$expected" ]; then
    echo "--configure without a display: exit $status, stderr:"
    echo "$err"
    exit 1
fi
echo "--configure without a display: exit 1, \"$err\""
