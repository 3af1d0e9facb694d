# Sourced by the checks that run programs of several Windows build trees: one warm wineserver per
# tree named, for the whole script, stopped as it exits; a server already up serves as well.
#   start_wine_servers build/win32 build/win64
start_wine_servers() {
    wine_servers_started=()
    trap 'for tree in "${wine_servers_started[@]}"; do "$tree/wine-run" --server-stop; done' EXIT
    local tree
    for tree in "$@"; do
        if "$tree/wine-run" --server-start; then wine_servers_started+=("$tree"); fi
    done
}
