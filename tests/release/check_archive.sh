#!/usr/bin/env bash
# Checks the release archive that script/package wrote: exactly its six files; each module and
# runner built for the machine of its folder (the PE header's machine field: 014c i386, 8664
# AMD64); each module carrying its version information with VERSION; every example command of
# its README.txt drawing the logo with the archive's own runners and modules, under Wine on a
# display of its own (tests/release/readme_commands.sh).
#   tests/release/check_archive.sh out/tavrel-VERSION-windows.zip VERSION
set -euo pipefail
archive=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "$archive: $*"
    status=1
}

expected='LICENSE
README.txt
plugins/tavrel.vdf
plugins64/tavrel.vdf
runner32/runner.exe
runner64/runner.exe'
listed=$(unzip -Z1 "$archive" | sort)
[ "$listed" = "$expected" ] || fail "holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"
unzip -q "$archive" -d "$work"

# The machine field follows the "PE\0\0" signature, which the DOS header's field at 60 locates.
machine() {
    local at
    at=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    [ "$(od -An -c -j"$at" -N2 "$1" | tr -d ' ')" = PE ] || return 1
    od -An -tx2 -j$((at + 4)) -N2 "$1" | tr -d ' '
}
for file in plugins/tavrel.vdf:014c runner32/runner.exe:014c plugins64/tavrel.vdf:8664 \
    runner64/runner.exe:8664; do
    path=${file%:*}
    want=${file#*:}
    got=$(machine "$work/$path" || echo "no PE header")
    [ "$got" = "$want" ] || fail "$path is for machine $got, not $want"
done

# The version resource's strings are UTF-16.
for module in plugins/tavrel.vdf plugins64/tavrel.vdf; do
    strings=$(strings -e l "$work/$module")
    for text in FileVersion ProductVersion "$version" "Tavrel logo filter for VirtualDub"; do
        grep -qxF -- "$text" <<<"$strings" || fail "$module has no version string '$text'"
    done
done
grep -q "^Tavrel $version for Windows" "$work/README.txt" || fail "README.txt names no version"

xvfb-run -a -s "-screen 0 1280x1024x24" "$(dirname "$0")/readme_commands.sh" "$work" || status=1

[ $status -eq 0 ] && echo "$archive: six files, each for its machine, both modules at $version"
exit $status
