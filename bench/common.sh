# Sourced by the bench scripts: helpers, cleanup, and a private X session
# (Xvfb on a free display with its own cookie, openbox).

HERE=${HERE:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}

die() { echo "bench: $*" >&2; exit 1; }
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

# --- cleanup of everything started here, whatever happens -----------------
TMP=$(mktemp -d /tmp/zvbench.XXXXXX)
# Process groups first (programs under mapwait, recorders), then single
# processes, newest first, then the X server.
KILL_GROUPS=() KILL_PIDS=() XVFB_PID='' OB_PID=''
cleanup() {
    local rc=$? i
    set +e
    for ((i = ${#KILL_GROUPS[@]} - 1; i >= 0; i--)); do
        kill -TERM -- "-${KILL_GROUPS[i]}" 2>/dev/null
    done
    for ((i = ${#KILL_PIDS[@]} - 1; i >= 0; i--)); do
        kill -TERM "${KILL_PIDS[i]}" 2>/dev/null
        # Only our own children can be waited for; others return at once.
        wait "${KILL_PIDS[i]}" 2>/dev/null
    done
    [[ -n $OB_PID ]] && { kill -TERM "$OB_PID" 2>/dev/null; wait "$OB_PID" 2>/dev/null; }
    [[ -n $XVFB_PID ]] && { kill -TERM "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; }
    if ((rc != 0)) && [[ -s $TMP/program.log ]]; then
        note "--- last lines of program/mapwait output:"
        tail -n 20 "$TMP/program.log" >&2
    fi
    rm -rf "$TMP"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Forgets a pid once it has been stopped, so cleanup never signals a reused one.
forget_pid() {
    local keep=() p
    for p in "${KILL_PIDS[@]}"; do [[ $p == "$1" ]] || keep+=("$p"); done
    KILL_PIDS=("${keep[@]}")
    keep=()
    for p in "${KILL_GROUPS[@]}"; do [[ $p == "$1" ]] || keep+=("$p"); done
    KILL_GROUPS=("${keep[@]}")
}

MAPWAIT=$TMP/mapwait
build_mapwait() {
    cc -O2 -Wall -o "$MAPWAIT" "$HERE/mapwait.c" -lX11 -lXdamage || die "cannot compile mapwait.c"
}
mono_ns() { "$MAPWAIT" -n; }
real_ns() { "$MAPWAIT" -r; }

start_x() {
    local cookie dispno
    cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
    # The server loads every cookie in its file whatever the display number.
    touch "$TMP/server.auth" "$TMP/client.auth"
    xauth -q -f "$TMP/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    # Fifos are opened read-write so that a helper dying before it writes
    # ends in the read timeout instead of a blocked open.
    mkfifo "$TMP/displayfd"
    exec 5<>"$TMP/displayfd"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$TMP/server.auth" \
        3>"$TMP/displayfd" >"$TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # The number arrives once the server accepts connections.
    read -r -t 30 dispno <&5 || die "Xvfb did not start: $(cat "$TMP/xvfb.log")"
    exec 5<&-
    export DISPLAY=:$dispno
    export XAUTHORITY=$TMP/client.auth
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

    # openbox runs --startup only once it manages the screen; that is our signal.
    mkfifo "$TMP/obready"
    exec 5<>"$TMP/obready"
    openbox --sm-disable --startup "sh -c 'echo up > $TMP/obready'" >"$TMP/openbox.log" 2>&1 &
    OB_PID=$!
    read -r -t 30 _ <&5 || die "openbox did not start: $(cat "$TMP/openbox.log")"
    exec 5<&-
    unset WAYLAND_DISPLAY
}
