#!/usr/bin/env bash
# Each width's runner.exe, given the other width's tavrel.vdf, says so in one line and fails.
# Needs the build trees win32 and win64; runs without a display.
set -euo pipefail
cd "$(dirname "$0")/../.."

. tests/support/wine_servers.sh
start_wine_servers build/win32 build/win64

status=0
check() { # runner width, module width
    local runner=build/win$1/bin/runner.exe module=build/win$2/bin/tavrel.vdf code=0 err
    err=$(env -u DISPLAY "build/win$1/wine-run" "$runner" "$module" --describe 2>&1 >/dev/null) ||
        code=$?
    err=${err//$'\r'/}
    local expected="runner: error: $module is a $2-bit module; this runner.exe is $1-bit: use the $2-bit runner.exe"
    if [ "$code" -eq 1 ] && [ "$err" = "$expected" ]; then
        echo "the $1-bit runner refuses the $2-bit module in one line"
    else
        echo "the $1-bit runner on the $2-bit module: exit $code, said:"
        echo "$err"
        status=1
    fi
}
check 32 64
check 64 32
exit $status
