# Helpers for the end-to-end run of the Linux edition inside a whole XFCE session: xfce4-session as
# the session manager, which starts xfwm4, xfce4-panel (its notification area is a StatusNotifierItem
# host, which draws the program's menu itself) and xfsettingsd. Everything else comes from the
# openbox run's helpers (../lib.sh) and the shared ones; what differs is redefined here.

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
# case_begin re-runs a case file started on its own through the run-all.sh of this folder.
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

E2E_DESKTOP="XFCE session: xfce4-session, xfwm4, xfce4-panel, xfsettingsd"

# start_desktop : a session bus and xfce4-session on $DISPLAY, with the home folder of the whole run
# (the session makes its XDG user folders there); waits until the panel's notification area takes
# icons, then takes the session's variables (SESSION_MANAGER...) from the panel's environment, as a
# program started in the session would have them. The session's processes are noted outside pids/,
# which kill_apps empties after each case.
start_desktop() {
    local bus i panel kv
    export HOME=$E2E_DIR/home XDG_RUNTIME_DIR=$E2E_DIR/home/run
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR" || return 1
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { _e2e_err "no session bus"; return 1; }
    export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
    echo "${bus##*$'\n'}" >"$E2E_DIR/dbus.pid"
    # its own process group, so that the session ends with everything it started
    setsid xfce4-session >"$E2E_DIR/logs/xfce4-session.log" 2>&1 &
    echo $! >"$E2E_DIR/session.pid"
    for i in $(seq 1 300); do
        panel=$(pgrep -x -s "$(cat "$E2E_DIR/session.pid")" xfce4-panel | head -1)
        [ -n "$panel" ] && gdbus call --session --dest org.kde.StatusNotifierWatcher \
            --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
            org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null | grep -q true && break
        panel=
        sleep 0.1
    done
    [ -n "$panel" ] || { _e2e_err "no XFCE panel with a notification area: $(tail -n 5 "$E2E_DIR/logs/xfce4-session.log" | tr '\n' ' ')"; return 1; }
    while IFS= read -r -d '' kv; do
        case "$kv" in SESSION_MANAGER=* | XDG_CURRENT_DESKTOP=* | XDG_CONFIG_DIRS=* | XDG_DATA_DIRS=*) export "${kv?}" ;; esac
    done <"/proc/$panel/environ"
    [ -n "${SESSION_MANAGER:-}" ] || { _e2e_err "the panel has no SESSION_MANAGER"; return 1; }
}

stop_display() {
    if [ -f "$E2E_DIR/session.pid" ]; then
        kill -- -"$(cat "$E2E_DIR/session.pid")" 2>/dev/null
        rm -f "$E2E_DIR/session.pid"
    fi
    # the agent that the session started detaches from it; it ends on this request
    gpgconf --kill gpg-agent 2>/dev/null
    if [ -f "$E2E_DIR/dbus.pid" ]; then
        kill "$(cat "$E2E_DIR/dbus.pid")" 2>/dev/null
        rm -f "$E2E_DIR/dbus.pid"
    fi
    if [ -f "$E2E_DIR/pids/xvfb" ]; then
        kill "$(cat "$E2E_DIR/pids/xvfb")" 2>/dev/null
        rm -f "$E2E_DIR/pids/xvfb"
    fi
}

# The cases share the session's home folder: the session has made its folders there.
new_prefix() { export WINEPREFIX=$HOME; }
remove_prefix() { unset WINEPREFIX; }

prefix_dir() {
    case "$1" in
        # the session wrote user-dirs.dirs in its language (~/ドキュメント under ja_JP.UTF-8)
        documents) (. "$HOME/.config/user-dirs.dirs" && echo "${XDG_DOCUMENTS_DIR:?}") ;;
        startup) echo "$HOME/.config/autostart" ;;
        *) _e2e_err "prefix_dir: unknown $1"; return 1 ;;
    esac
}

# tray_icon_centre : the program's icon is drawn by the panel, not in a window of the program: found
# by the red of its outer ring (no other red in the panel).
tray_icon_centre() {
    import -window root -crop 1024x40+0+0 +repage -depth 8 txt:- 2>/dev/null | awk -F'[,:() ]+' '
        NR > 1 && $3 >= 200 && $4 <= 60 && $5 <= 60 { n++; sx += $1; sy += $2 }
        END { if (n < 10) exit 1; print int(sx / n), int(sy / n) }'
}

tray_icon_present() { tray_icon_centre >/dev/null; }

# tray_click BUTTON : a click on the icon in the panel.
tray_click() {
    local c
    c=$(tray_icon_centre) || { _e2e_err "no tray icon in the panel"; return 1; }
    # shellcheck disable=SC2086
    xdotool mousemove $c && sleep 0.2 && xdotool click "$1"
}

# _e2e_app_popups : the panel draws the menu: visible override-redirect windows larger than the
# marker and smaller than the screen (xfwm4 keeps thin ones along the screen's edges).
_e2e_app_popups() {
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | awk '
            /Override Redirect State: yes/ { o = 1 } /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
            END { exit !(o && w > 100 && h > 100 && w < 1000 && h < 700) }' && echo "$w"
    done
}
_e2e_is_menu() { return 0; }

# GTK draws the menu's shadow inside its window (black without a compositor).
E2E_MENU_INSET=8
