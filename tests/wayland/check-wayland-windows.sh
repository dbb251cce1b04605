#!/usr/bin/env bash
# Checks the toast and the panel in a Wayland session: a compositor on a virtual output with its
# XWayland, on a private session bus, an editor of Wayland (the focus probe) holding the keyboard,
# and a tray host that clicks Grumblix's StatusNotifierItem over D-Bus, as a desktop panel does.
# It asserts that
#   - a log by URL shows the toast at the top centre, above other windows, out of the task bar and
#     the window switcher, and that the editor keeps the keyboard all along;
#   - a click of the tray opens the panel at the point the host gave, above other windows, out of
#     the task bar and the switcher, with the keyboard; Escape closes it, and so does the editor
#     taking the keyboard back.
#
#   tests/wayland/check-wayland-windows.sh kwin|mutter GRUMBLIX SNI-WATCHER FOCUS-PROBE
#
# KWin's own view of its windows is read through its scripting interface; mutter's through the X11
# properties of Grumblix's windows. Exits 77 ("skipped") when a package it needs is missing, except
# under CI=true, where that fails.
set -u
compositor=${1:?usage: check-wayland-windows.sh kwin|mutter GRUMBLIX SNI-WATCHER FOCUS-PROBE}
gx=$(readlink -f "${2:?usage: check-wayland-windows.sh kwin|mutter GRUMBLIX SNI-WATCHER FOCUS-PROBE}")
watcher=$(readlink -f "${3:?}")
probe=$(readlink -f "${4:?}")
here=$(cd "$(dirname "$0")" && pwd)
width=1280
height=800

. "$here/../support/session-check.sh"
case $compositor in
kwin) need_command kwin_wayland kwin-wayland ;;
mutter) need_command mutter mutter ;;
*) echo "FAIL: no such compositor here: $compositor"; exit 1 ;;
esac
need_command Xwayland xwayland
need_command dbus-daemon dbus-daemon
need_command gdbus libglib2.0-bin
need_command xprop x11-utils
need_command xwininfo x11-utils
need_command xdotool xdotool
qt6_plugins=$(dpkg -L qt6-wayland 2>/dev/null | grep -c '/platforms/libqwayland-generic.so$')
[ "${qt6_plugins:-0}" -ge 1 ] || missing qt6-wayland "Qt 6's Wayland platform plugin"
for program in "$gx" "$watcher" "$probe"; do
    [ -x "$program" ] || { echo "FAIL: no program at $program"; exit 1; }
done

session_work grumblix-wayland

fail() {
    echo "FAIL: $*"
    if [ "$compositor" = kwin ]; then
        echo "--- KWin's windows"
        kwin_windows
    fi
    for log in grumblix compositor probe; do
        [ -s "$work/$log.log" ] && { echo "--- $log.log"; grep -v 'GXWIN' "$work/$log.log" | tail -30; }
    done
    exit 1
}
wait_for() { # TENTHS COMMAND...: true once COMMAND succeeds
    local tries=$1 _
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

mkdir -p "$runtime" "$work/config/Grumblix" "$work/data" "$work/cache"
chmod 700 "$runtime"
export HOME=$work XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=grumblix-check
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
# As a desktop session leaves it: Grumblix chooses its platform itself.
unset QT_QPA_PLATFORM DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
# No GPU is needed: the compositor and the clients draw in software.
export KWIN_COMPOSE=Q LIBGL_ALWAYS_SOFTWARE=1 QT_QUICK_BACKEND=software
printf '[General]\nhasOnboarded=true\n' >"$XDG_CONFIG_HOME/Grumblix/Grumblix.conf"

# The suite's bus, with no service folder: nothing installed on the machine is started into it.
session_bus

# The compositor starts the command once its XWayland runs, with the DISPLAY it gives its clients.
startup="sh -c 'env >$work/env.part && mv $work/env.part $work/env && exec sleep 100000'"
case $compositor in
kwin)
    export XDG_CURRENT_DESKTOP=KDE
    # The packaged kwin_wayland carries a file capability that containers and unprivileged users
    # may not be allowed to take on; a copy has none and needs none.
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
    QT_LOGGING_RULES="kwin_scripting.debug=true" "$work/kwin_wayland" --virtual --xwayland \
        --width "$width" --height "$height" --socket "$WAYLAND_DISPLAY" --no-lockscreen \
        "$startup" >"$work/compositor.log" 2>&1 &
    pids+=($!)
    ;;
mutter)
    export XDG_CURRENT_DESKTOP=GNOME
    mutter --headless --wayland --virtual-monitor "${width}x${height}" --wayland-display "$WAYLAND_DISPLAY" \
        -- sh -c "env >$work/env.part && mv $work/env.part $work/env && exec sleep 100000" \
        >"$work/compositor.log" 2>&1 &
    pids+=($!)
    ;;
esac
wait_for 300 test -s "$work/env" || fail "$compositor did not start with its XWayland"
export DISPLAY=$(sed -n 's/^DISPLAY=//p' "$work/env")
xauthority=$(sed -n 's/^XAUTHORITY=//p' "$work/env")
[ -n "$xauthority" ] && export XAUTHORITY=$xauthority
[ -n "$DISPLAY" ] || fail "$compositor gave its clients no X display"

on_bus() { gdbus call --session --timeout 5 "$@" 2>/dev/null; }

# KWin's windows, one line each: pid, caption, skipTaskbar, skipSwitcher, keepAbove, x, y, width,
# height; and the line "active PID".
kwin_windows() {
    local js=$work/windows.js name=gxwindows$RANDOM id before
    cat >"$js" <<'JS'
var a = workspace.activeClient;
print("GXWIN active " + (a ? a.pid : 0));
var ws = workspace.clientList();
for (var i = 0; i < ws.length; i++) {
  var c = ws[i], g = c.frameGeometry;
  print("GXWIN window " + c.pid + " " + c.caption.replace(/ /g, "_") + " " + c.skipTaskbar + " "
    + c.skipSwitcher + " " + c.keepAbove + " " + Math.round(g.x) + " " + Math.round(g.y) + " "
    + Math.round(g.width) + " " + Math.round(g.height));
}
print("GXWIN end");
JS
    before=$(wc -l <"$work/compositor.log")
    id=$(on_bus -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript "$js" "$name" |
        sed -n 's/^(\([0-9]*\),)$/\1/p')
    [ -n "$id" ] || return 1
    on_bus -d org.kde.KWin -o "/Scripting/Script$id" -m org.kde.kwin.Script.run >/dev/null ||
        on_bus -d org.kde.KWin -o "/$id" -m org.kde.kwin.Script.run >/dev/null
    wait_for 50 sh -c "tail -n +$((before + 1)) '$work/compositor.log' | grep -q 'GXWIN end'"
    on_bus -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.unloadScript "$name" >/dev/null
    tail -n +"$((before + 1))" "$work/compositor.log" | sed -n 's/^.*GXWIN //p' | grep -v '^end$'
}
kwin_activate() { # PID: gives that process's window the keyboard, as a click on it would
    local js=$work/activate.js name=gxactivate$RANDOM id
    cat >"$js" <<JS
var ws = workspace.clientList();
for (var i = 0; i < ws.length; i++) if (ws[i].pid == $1) workspace.activeClient = ws[i];
JS
    id=$(on_bus -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript "$js" "$name" |
        sed -n 's/^(\([0-9]*\),)$/\1/p')
    [ -n "$id" ] || return 1
    on_bus -d org.kde.KWin -o "/Scripting/Script$id" -m org.kde.kwin.Script.run >/dev/null ||
        on_bus -d org.kde.KWin -o "/$id" -m org.kde.kwin.Script.run >/dev/null
    sleep 0.3
    on_bus -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.unloadScript "$name" >/dev/null
}

# The X11 view, for any compositor: Grumblix's mapped top-level windows by their WM_NAME, one line
# each: window id, x, y, width, height, and the _NET_WM_STATE atoms.
x11_windows() {
    local id wx wy ww wh
    xwininfo -root -children 2>/dev/null | awk '/"Grumblix"/ {print $1}' | while read -r id; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || continue
        read -r wx wy ww wh < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF}
            /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
            END {print x, y, w, h}')
        echo "$id $wx $wy $ww $wh $(xprop -id "$id" _NET_WM_STATE 2>/dev/null | cut -d= -f2 | tr -d ' ')"
    done
}

# One window of Grumblix's, "x y width height skipTaskbar skipSwitcher keepAbove"; empty while none
# is mapped.
grumblix_window() {
    if [ "$compositor" = kwin ]; then
        kwin_windows | awk -v pid="$gx_pid" '$1 == "window" && $2 == pid {print $7, $8, $9, $10, $4, $5, $6}' | head -1
    else
        local line
        line=$(x11_windows | head -1)
        [ -n "$line" ] || return 0
        set -- $line
        local states=${6:-}
        local skip_taskbar=false skip_switcher=false above=false
        case ,$states, in *,_NET_WM_STATE_SKIP_TASKBAR,*) skip_taskbar=true ;; esac
        case ,$states, in *,_NET_WM_STATE_SKIP_PAGER,*) skip_switcher=true ;; esac
        case ,$states, in *,_NET_WM_STATE_ABOVE,*) above=true ;; esac
        echo "$2 $3 $4 $5 $skip_taskbar $skip_switcher $above"
    fi
}
active_pid() { kwin_windows | awk '$1 == "active" {print $2}'; }
probe_lost_keyboard() { grep -qx inactive "$work/probe.log"; }
probe_active() { [ "$(tail -1 "$work/probe.log" 2>/dev/null)" = active ]; }

"$watcher" >"$work/watcher.log" 2>&1 &
pids+=($!)
wait_for 100 on_bus -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher ProtocolVersion >/dev/null ||
    fail "the tray host's watcher did not come up"

"$gx" >"$work/grumblix.log" 2>&1 &
gx_pid=$!
pids+=("$gx_pid")
item() {
    on_bus -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher -m org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -o "'[^']*'" | head -1 | tr -d "'"
}
has_item() { [ -n "$(item)" ]; }
wait_for 300 has_item || fail "Grumblix's tray icon never registered with the host"
item_service=$(item)
item_path=/StatusNotifierItem
case $item_service in */*) item_path=/${item_service#*/}; item_service=${item_service%%/*} ;; esac

QT_QPA_PLATFORM=wayland "$probe" >"$work/probe.log" 2>"$work/probe-errors.log" &
probe_pid=$!
pids+=("$probe_pid")
wait_for 100 probe_active || fail "the editor never got the keyboard"
[ "$compositor" != kwin ] || [ "$(active_pid)" != "$gx_pid" ] || fail "Grumblix is the active window at start"

# The toast, after a log by URL.
"$gx" 'grumblix://log' >>"$work/grumblix.log" 2>&1 || fail "the log by URL failed"
has_window() { [ -n "$(grumblix_window)" ]; }
# Shown in full: its fade has run, and whatever its map set off has happened.
faded_in() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Grumblix"/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q IsViewable || continue
        xprop -id "$id" _NET_WM_WINDOW_OPACITY 2>/dev/null | grep -q '= 4294967295$' && return 0
    done
    return 1
}
wait_for 100 has_window || fail "no toast was shown"
wait_for 100 faded_in || fail "the toast never faded in"
read -r x y w h skip_taskbar skip_switcher above <<<"$(grumblix_window)"
echo "toast: at $x,$y ${w}x$h skipTaskbar=$skip_taskbar skipSwitcher=$skip_switcher keepAbove=$above"
! probe_lost_keyboard || fail "the editor lost the keyboard to the toast"
[ "$compositor" != kwin ] || [ "$(active_pid)" != "$gx_pid" ] || fail "the toast is the active window"
[ "$skip_taskbar $skip_switcher $above" = "true true true" ] ||
    fail "the toast is in the task bar or the switcher, or not kept above"
[ "$x" = $(((width - w) / 2)) ] || [ "$x" = $(((width - w + 1) / 2)) ] || fail "the toast is not centred: x=$x"
[ "$y" = 10 ] || fail "the toast is not 10 px below the top of the screen: y=$y"
echo "ok: the toast shows at the top centre, above, out of the task bar and switcher; the editor keeps the keyboard"
gone() { [ -z "$(grumblix_window)" ]; }
wait_for 100 gone || fail "the toast did not go"

# The panel, after a click of the tray at the host's point (as a panel at the top right gives it).
click_tray() {
    on_bus -d "$item_service" -o "$item_path" -m org.kde.StatusNotifierItem.Activate 1100 0 >/dev/null ||
        fail "the tray's Activate call failed"
    wait_for 100 has_window || fail "no panel was opened"
    wait_for 100 faded_in || fail "the panel never faded in"
}
click_tray
read -r x y w h skip_taskbar skip_switcher above <<<"$(grumblix_window)"
echo "panel: at $x,$y ${w}x$h skipTaskbar=$skip_taskbar skipSwitcher=$skip_switcher keepAbove=$above"
[ "$skip_taskbar $skip_switcher $above" = "true true true" ] ||
    fail "the panel is in the task bar or the switcher, or not kept above"
expected_x=$((1100 - w / 2))
[ $((expected_x + w + 8)) -gt "$width" ] && expected_x=$((width - w - 8))
[ $((x - expected_x)) -le 1 ] && [ $((expected_x - x)) -le 1 ] && [ "$y" = 2 ] ||
    fail "the panel is at $x,$y, not under the host's point ($expected_x,2)"
if [ "$compositor" = kwin ]; then
    [ "$(active_pid)" = "$gx_pid" ] || fail "the panel did not get the keyboard"
fi
probe_lost_keyboard || fail "the panel did not take the keyboard from the editor"
echo "ok: the panel opens at the tray host's point, above, out of the task bar and switcher, with the keyboard"

xdotool key Escape
wait_for 50 gone || fail "Escape did not close the panel"
echo "ok: Escape closes the panel"

if [ "$compositor" = kwin ]; then
    click_tray
    kwin_activate "$probe_pid"
    wait_for 50 gone || fail "the panel stayed open when the editor took the keyboard back"
    echo "ok: the panel closes when another window takes the keyboard"
fi
echo "PASS: the toast and the panel keep out of the way under $compositor"
