# Sourced by the checks that start a desktop session of their own (a compositor, a private bus and
# what it starts): how a missing package ends a check, and an ending that stops everything the
# check started, and nothing else.

missing() { # PACKAGE WHAT
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $2 is missing: install the package $1 (scripts/packages-test.txt lists it)"
        exit 1
    fi
    echo "skipped: the package $1 is not installed ($2 is missing)"
    exit 77
}
need_command() { command -v "$1" >/dev/null 2>&1 || missing "$2" "$1"; }

# session_work PREFIX: $work, a private folder removed at the end, with $runtime, the session's
# runtime folder. $pids lists what to end first.
session_work() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    chmod 700 "$work"
    runtime=$work/run
    pids=()
    trap session_finish EXIT
    trap 'exit 1' TERM INT HUP
}

# Everything the check started carries its runtime folder in its environment, the services the bus
# started and the compositor's XWayland included: that is how the ending finds them.
session_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = $$ ] && continue
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$runtime" && echo "$pid"
    done
}

# A process that outlives five seconds of SIGTERM fails the check: it would outlive a real session.
session_finish() {
    local status=$? left _
    trap - EXIT
    for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null; done
    for _ in $(seq 50); do
        left=$(session_processes)
        [ -z "$left" ] && break
        kill $left 2>/dev/null
        sleep 0.1
    done
    if [ -n "$left" ]; then
        echo "FAIL: still running after SIGTERM, killed: $(ps -o comm= -p "$(echo $left | tr ' ' ',')" | tr '\n' ' ')"
        kill -KILL $left 2>/dev/null
        [ "$status" = 0 ] && status=1
    fi
    wait 2>/dev/null
    rm -rf "$work"
    exit "$status"
}

# session_bus [SERVICE-FOLDER]: the suite's bus, listening in $work, starting only the services the
# folder names (none without one); `fail` says so when it does not start.
session_bus() {
    local info services=
    [ -n "${1:-}" ] && services="<servicedir>$1</servicedir>"
    sed -e "s#<listen>[^<]*</listen>#<listen>unix:dir=$work</listen>#" \
        -e "s#</busconfig>#  $services\n</busconfig>#" \
        "$(dirname "${BASH_SOURCE[0]}")/session-bus.conf" >"$work/bus.conf"
    info=$(dbus-daemon --config-file="$work/bus.conf" --fork --print-address=1 --print-pid=1) ||
        fail "the private bus did not start"
    export DBUS_SESSION_BUS_ADDRESS=$(echo "$info" | sed -n 1p)
    pids+=("$(echo "$info" | sed -n 2p)")
}
