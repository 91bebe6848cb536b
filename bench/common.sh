# Sourced by the bench scripts: the desktop that the tests give the program
# (tests/desktop.sh: display, window manager, session bus and tray, sound
# server, recordings, cleanup), and what only the measurements need.

HERE=${HERE:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
. "$HERE/../tests/desktop.sh"
# Where the program's windows place their controls: written by the build
# of the run folder's program, with its tests, beside it.
CONTROL_PLACES=${CONTROL_PLACES:-$RUN_DIR/../tests/control_places.txt}

note() { echo "$*" >&2; }

# Installs the Debian packages of the list that are missing (needs root).
need_packages() {
    local need=() p
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
    done
    ((${#need[@]})) || return 0
    note "installing: ${need[*]}"
    { apt-get update && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${need[@]}"; } >&2 || return 1
}

# A foreground sleep would hold off the INT/TERM traps until it ends.
pause() {
    sleep "$1" &
    wait $!
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

MAPWAIT=$WORK/mapwait
build_mapwait() {
    cc -O2 -Wall -o "$MAPWAIT" "$HERE/mapwait.c" -lX11 -lXdamage || fail "cannot compile mapwait.c"
}
mono_ns() { "$MAPWAIT" -n; }
real_ns() { "$MAPWAIT" -r; }
