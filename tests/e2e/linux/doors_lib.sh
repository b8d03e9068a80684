# Helpers for the cases of the tray icon's doors (case_tray_doors_*.sh), on the run's display with
# openbox: a session bus of the case's own, trayer (an XEmbed tray) and an XFCE panel whose
# notification area is both a StatusNotifierItem host and an XEmbed tray, each started and ended by the
# case; and what a user sees of the icon. Sourced after lib.sh and case_begin.

TRAYER=$E2E_DIR/pids/doors-trayer
PANEL=$E2E_DIR/pids/doors-panel
LXQT=$E2E_DIR/pids/doors-lxqt
doors_cleanup() {
    [ -s "$PANEL" ] && kill -- -"$(cat "$PANEL")" 2>/dev/null
    [ -s "$LXQT" ] && kill -- -"$(cat "$LXQT")" 2>/dev/null
    [ -s "$E2E_DIR/pids/doors-xfconfd" ] && kill "$(cat "$E2E_DIR/pids/doors-xfconfd")" 2>/dev/null
    [ -s "$E2E_DIR/pids/doors-bus" ] && kill "$(cat "$E2E_DIR/pids/doors-bus")" 2>/dev/null
    trayer_stop "$TRAYER"
    # the run's own trayer, for the cases after this one
    [ -s "$E2E_DIR/pids/trayer" ] || trayer_start "$E2E_DIR/pids/trayer"
    rm -f "$PANEL" "$LXQT" "$E2E_DIR/pids/doors-xfconfd" "$E2E_DIR/pids/doors-bus"
}
trap 'doors_cleanup; case_cleanup' EXIT

# A session bus of the case's own: the run has none (the other cases use trayer alone).
bus_start() {
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
    echo "${bus##*$'\n'}" >"$E2E_DIR/pids/doors-bus"
}
bus_owned() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'; }
host_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}
watcher_items() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems \
        2>/dev/null | grep -oE '"[^"]+"' | tr -d '"'
}
bus_owner_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
        "string:$1" 2>/dev/null | awk '/uint32/ { print $2 }'
}

# The panel along the bottom, holding only its notification area, with its settings read through a
# settings daemon of its own; true once it is registered as a host.
panel_start() {
    local channel=$HOME/.config/xfce4/xfconf/xfce-perchannel-xml i
    if [ ! -s "$E2E_DIR/pids/doors-xfconfd" ]; then
        mkdir -p "$channel"
        cat >"$channel/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
        "$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/org.xfce.Xfconf.service)" >"$E2E_DIR/logs/doors-xfconfd.log" 2>&1 &
        echo $! >"$E2E_DIR/pids/doors-xfconfd"
        for i in $(seq 1 50); do bus_owned org.xfce.Xfconf && break; sleep 0.1; done
    fi
    NO_AT_BRIDGE=1 setsid xfce4-panel >>"$E2E_DIR/logs/doors-panel.log" 2>&1 &
    echo $! >"$PANEL"
    for i in $(seq 1 150); do host_registered && return 0; sleep 0.1; done
    _e2e_err "the panel did not register as a host: $(tail -n 5 "$E2E_DIR/logs/doors-panel.log" | tr '\n' ' ')"
    return 1
}
panel_stop() {
    local i
    [ -s "$PANEL" ] && kill -- -"$(cat "$PANEL")" 2>/dev/null
    rm -f "$PANEL"
    for i in $(seq 1 50); do bus_owned org.kde.StatusNotifierWatcher || return 0; sleep 0.1; done
    _e2e_err "the panel's watcher is still on the bus"
    return 1
}

# The panel draws the icon: found along the bottom by the red of its outer ring (no other red there).
panel_icon_centre() {
    import -window root -crop 1024x40+0+728 +repage -depth 8 txt:- 2>/dev/null | awk -F'[,:() ]+' '
        NR > 1 && $3 >= 200 && $4 <= 60 && $5 <= 60 { n++; sx += $1; sy += $2 }
        END { if (n < 10) exit 1; print int(sx / n), int(sy / n) + 728 }'
}

# What a user sees: the icon in the panel or docked in trayer, each alone.
in_panel_only() {
    local items mine=0 item
    panel_icon_centre >/dev/null || { echo "the panel shows no icon"; return 1; }
    items=$(watcher_items)
    for item in $items; do
        [ "$(bus_owner_pid "${item%%/*}")" = "$(app_pid app)" ] && mine=$((mine + 1))
    done
    [ "$mine" = 1 ] || { echo "the program has $mine items with the watcher: $items"; return 1; }
    no_program_window || return 1
}
in_trayer_only() {
    tray_icon_present || { echo "no icon docked in trayer"; return 1; }
    if bus_owned org.kde.StatusNotifierWatcher; then echo "a watcher is on the bus"; return 1; fi
    panel_icon_centre >/dev/null && { echo "the panel shows an icon too"; return 1; }
    return 0
}
# No window of the program is shown: no icon docked anywhere, no square left on the screen.
no_program_window() {
    local w shown=
    for w in $(app_windows app --onlyvisible); do
        [ "$(xwininfo -id "$w" 2>/dev/null | sed -n 's/.*Map State: //p')" = IsViewable ] &&
            shown="$shown $w($(window_geometry "$w"))"
    done
    [ -z "$shown" ] || { echo "windows of the program shown:$shown"; return 1; }
}
eventually() {
    local t=$1 i
    shift
    for i in $(seq 1 $((t * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    "$@"
}

# The panel's menu: the override-redirect window it shows on a right click on the icon (GTK draws a
# shadow inside it).
panel_menus() {
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk '{ print $NF }')" = "$(app_pid app)" ] && continue
        xwininfo -id "$w" 2>/dev/null | awk '
            /Override Redirect State: yes/ { o = 1 } /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
            END { exit !(o && w > 100 && h > 100 && w < 1000 && h < 700) }' && echo "$w"
    done
}
# panel_open_menu : a right click on the icon in the panel, and the menu it shows; the menu helpers
# of lib.sh then read that menu, inside the shadow GTK draws in the window (_GTK_FRAME_EXTENTS).
panel_open_menu() {
    local c i menu
    c=$(panel_icon_centre) || { _e2e_err "no icon in the panel"; return 1; }
    # shellcheck disable=SC2086
    xdotool mousemove $c && sleep 0.2 && xdotool click 3
    for i in $(seq 1 50); do
        menu=$(panel_menus | head -1)
        [ -n "$menu" ] && break
        sleep 0.1
    done
    [ -n "$menu" ] || { _e2e_err "the panel showed no menu"; return 1; }
    E2E_MENU_INSET=$(xprop -id "$menu" _GTK_FRAME_EXTENTS 2>/dev/null | grep -oE '[0-9]+(, [0-9]+){3}' |
        tr -d , | awk '{ m = 0; for (i = 1; i <= NF; i++) if ($i > m) m = $i; print m + 1 }')
    sleep 0.3
}
panel_menu_closed() { [ -z "$(panel_menus)" ]; }
_e2e_app_popups() { panel_menus; }
_e2e_is_menu() { return 0; }

# doors_begin : the case's bus, and the run's trayer ended (the case starts its own); the idle flash
# far off, so that no marker covers what is looked at.
doors_begin() {
    bus_start || return 1
    trayer_stop "$E2E_DIR/pids/trayer"
    write_settings '[TimeTenmetu]\r\nTime=60\r\n'
}

# lxqt_start [sni-only] : LXQt's panel along the bottom, in a process group of its own, with its own
# default settings (a notification area for StatusNotifierItems and one for XEmbed icons) or with the
# first alone; true once it is registered as a host.
lxqt_start() {
    local i settings=()
    if [ "${1:-}" = sni-only ]; then
        printf '[General]\n__userfile__=true\npanels=panel1\n\n[panel1]\nplugins=statusnotifier\nposition=Bottom\n\n[statusnotifier]\ntype=statusnotifier\n' \
            >"$HOME/doors-lxqt-panel.conf"
        settings=(--configfile "$HOME/doors-lxqt-panel.conf")
    fi
    XDG_CONFIG_DIRS=/etc/xdg:/usr/share setsid lxqt-panel "${settings[@]}" >>"$E2E_DIR/logs/doors-lxqt.log" 2>&1 &
    echo $! >"$LXQT"
    for i in $(seq 1 150); do host_registered && return 0; sleep 0.1; done
    _e2e_err "LXQt's panel did not register as a host: $(tail -n 5 "$E2E_DIR/logs/doors-lxqt.log" | tr '\n' ' ')"
    return 1
}
lxqt_stop() {
    local i
    [ -s "$LXQT" ] && kill -- -"$(cat "$LXQT")" 2>/dev/null
    rm -f "$LXQT"
    for i in $(seq 1 50); do bus_owned org.kde.StatusNotifierWatcher || return 0; sleep 0.1; done
    _e2e_err "LXQt's watcher is still on the bus"
    return 1
}
