# Helpers for the end-to-end cases of the Linux edition on GNOME's Wayland session: GNOME Shell runs
# nested in Xvfb (no GPU) with a session bus, a system bus of its own and Xwayland, and the program
# runs as on a GNOME login, with its extension from GN_SHARE/gnome-shell/extensions. The checks, the
# program's launcher and the colour readings are those of the KWin cases (../kwin/lib.sh, sourced
# first). Run inside a private mount and network namespace with /tmp of its own (run.sh does): the
# shell's Xwayland always takes the lowest display numbers.
#
# Environment: KW_WORK a work folder outside /tmp, QM_APP the program, GN_SHARE the folder holding
# gnome-shell/extensions/<uuid>/, GN_UUID the extension's uuid for this shell, KW_CLICK_TARGET a
# full-screen Wayland window that prints where it is clicked.

GN_SIZE=${GN_SIZE:-1280x800}
KW_SIZE=$GN_SIZE
GN_WAYLAND=wayland-qm-gnome

# A system bus of the run's own: the shell does not start without one (it asks logind there).
gn_system_bus() {
    cat >"$KW_WORK/system-bus.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$KW_WORK/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
XML
    GN_SYSTEM_BUS_PID=$(dbus-daemon --config-file="$KW_WORK/system-bus.conf" --fork --print-pid=1) || return 1
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$KW_WORK/system-bus
}

# gn_start : Xvfb, the buses and GNOME Shell nested with Xwayland and the extension enabled
# (GN_ENABLE=0: not enabled); exports KW_X (the Xvfb display that shows the shell), KW_XW (Xwayland's
# display), XAUTHORITY for it, WAYLAND_DISPLAY and the session bus. GN_SHELL_ENV: more VAR=VALUE for
# the shell (MUTTER_DEBUG_* for scale and monitors).
gn_start() {
    local n
    n=$(free_display)
    KW_X=:$n
    Xvfb "$KW_X" -screen 0 "${KW_SIZE}x24" +extension GLX -nolisten tcp -noreset >"$KW_WORK/xvfb.log" 2>&1 &
    KW_XVFB_PID=$!
    wait_until 10 env DISPLAY="$KW_X" xdpyinfo >/dev/null || return 1
    export XDG_RUNTIME_DIR=$KW_WORK/run
    rm -rf "$XDG_RUNTIME_DIR" "$KW_WORK/shell-home"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    mkdir -p "$KW_WORK/shell-home"
    # The shell and the settings service the bus starts keep GNOME's settings in this home.
    export HOME=$KW_WORK/shell-home
    gn_system_bus || return 1
    local bus
    bus=$(dbus-daemon --session --address="unix:path=$KW_WORK/session-bus" --fork --print-address=1 --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
    KW_BUS_PID=${bus##*$'\n'}
    export WAYLAND_DISPLAY=$GN_WAYLAND
    dbus-monitor "interface='org.example.quillmark.Helper'" >"$KW_WORK/reports.log" 2>&1 &
    [ "${GN_ENABLE:-1}" = 1 ] && gsettings set org.gnome.shell enabled-extensions "['$GN_UUID']"
    # A black desktop, as the colour readings of ../kwin/lib.sh expect around the marker.
    gsettings set org.gnome.desktop.background picture-uri ''
    gsettings set org.gnome.desktop.background picture-uri-dark ''
    gsettings set org.gnome.desktop.background color-shading-type solid
    gsettings set org.gnome.desktop.background primary-color '#000000'
    gn_start_shell
}

gn_start_shell() {
    local size=${GN_MONITOR_SIZE:-$KW_SIZE}
    rm -f "$XDG_RUNTIME_DIR/gnome-shell-disable-extensions"
    # shellcheck disable=SC2086
    # The shell's own home, whichever a case gave the program: its settings (dconf) live there.
    env HOME="$KW_WORK/shell-home" DISPLAY="$KW_X" XDG_DATA_DIRS="$GN_SHARE:/usr/local/share:/usr/share" LC_ALL=C LANG=C \
        MUTTER_DEBUG_DUMMY_MODE_SPECS="$size" ${GN_SHELL_ENV:-} \
        gnome-shell --nested --wayland --wayland-display="$GN_WAYLAND" >>"$KW_WORK/shell.log" 2>&1 &
    GN_PID=$!
    wait_until 30 bus_name_owned org.gnome.Shell || return 1
    wait_until 20 test -S /tmp/.X11-unix/X0 || return 1
    KW_XW=:0
    export XAUTHORITY
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
    wait_until 20 gn_overview_closed
}

# The shell opens in the Overview; closed, the desktop shows.
gn_overview_closed() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null 2>&1
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null | grep -q false
}

gn_stop_shell() {
    kill "$GN_PID" 2>/dev/null
    wait "$GN_PID" 2>/dev/null
}

gn_stop() {
    kill_apps
    gn_stop_shell
    kill "$KW_BUS_PID" "$GN_SYSTEM_BUS_PID" "$KW_XVFB_PID" 2>/dev/null
    wait "$KW_XVFB_PID" 2>/dev/null
}

# The shell's window on the Xvfb display: what the colour readings of ../kwin/lib.sh capture.
output_windows() {
    DISPLAY=$KW_X xwininfo -root -tree | awk '/"gnome-shell"/ { print $1; exit }'
}

# app_start NAME [ARGS...] : the program as a GNOME login starts it, on Xwayland. GNOME's settings
# (dconf) are read where the shell keeps them: the shell's home stands for the user's here.
app_start() {
    local name=$1
    shift
    (cd "$HOME" && launch "$name" env DISPLAY="$KW_XW" XAUTHORITY="$XAUTHORITY" XDG_CURRENT_DESKTOP=GNOME \
        XDG_CONFIG_HOME="$KW_WORK/shell-home/.config" \
        XDG_SESSION_TYPE=wayland LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$QM_APP" "$@")
}

# The extension's state as the shell reports it (1 enabled, 2 disabled; nothing when unknown).
extension_state() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Extensions.GetExtensionInfo "$GN_UUID" 2>/dev/null |
        grep -oE "'state': <[0-9.]+>" | grep -oE '[0-9]+' | head -1
}
# The extension has said hello to the program (once per link).
helper_linked() { grep -c 'member=Hello' "$KW_WORK/reports.log"; }

# The F2 item of the top bar's menu is ticked.
f2_item_ticked() { door_items | grep -q '^T.*F2'; }
# Around the marker the shell shows its desktop, whose colour is not the readings' business: nothing of
# the marker there is none of its colours (the flash's three, the label's yellow).
dark_at() { ! colour_at "$1" "$2" "${3:-1}" | grep -qxE '#FF0000|#008000|#0000FF|#FFFF00'; }
# flashes_at X Y : the marker flashes there: one of its colours seen within 6 s (a loaded machine's
# captures may each land on the same colour).
flashes_at() { wait_until 6 flash_colour_at "$1" "$2"; }
# The program's menu as it offers it to the top bar: one line per item, separators left out (gdbus
# escapes text its locale's character set lacks: a UTF-8 one keeps the captions).
door_items() {
    LC_ALL=C.UTF-8 gdbus call --session --dest org.example.quillmark --object-path /Helper/Menu \
        --method org.example.quillmark.Menu.Items 2>/dev/null | grep -oE "'[^']*'" | tr -d "'" | grep .
}
# menu_text_rows X Y : the middles of the rows of light text below Y from 380 pixels left of X to the
# screen's right edge, top to bottom (an open top-bar menu's items, whose short captions may lie well
# left of its icon; a separator's thin line is too low to count).
menu_text_rows() {
    local x0=$(($1 > 380 ? $1 - 380 : 0))
    local width=$((${KW_SIZE%x*} - x0)) height=$((${KW_SIZE#*x} - $2))
    DISPLAY=$KW_X xwd -silent -id "$(output_windows | head -1)" |
        convert xwd:- -crop "${width}x${height}+${x0}+$2" +repage -colorspace gray -depth 8 txt:- 2>/dev/null |
        awk -F'[,:() ]+' -v top="$2" 'NR > 1 && $3 >= 170 { light[$2] = 1 }
            END {
                for (y = 0; y <= 2000; y++) {
                    if (light[y]) { if (start < 0 || y > last + 3) { if (start >= 0 && last - start >= 5) print top + int((start + last) / 2); start = y } last = y }
                }
                if (start >= 0 && last - start >= 5) print top + int((start + last) / 2)
            }' start=-1
}
# door_choose TEXT : a click on the program's icon in the top bar opens its menu; a click on the item
# whose caption holds TEXT takes it, as a person does.
door_choose() {
    local c x y index rows row
    index=$(door_items | grep -nF "$1" | head -1 | cut -d: -f1)
    [ -n "$index" ] || return 1
    c=$(tray_icon_centre) || return 1
    read -r x y <<<"$c"
    pointer_to "$x" "$y" && sleep 0.3 && DISPLAY=$KW_X xdotool click 1 && sleep 1
    rows=$(menu_text_rows "$x" $((y + 20)))
    echo "door_choose $1: item $index of the rows at $(echo $rows) below the icon at $x,$y"
    row=$(echo "$rows" | sed -n "${index}p")
    [ -n "$row" ] || return 1
    click_at "$x" "$row"
}
# A stand-in for a StatusNotifierItem host's watcher (a tray of another desktop or extension): it
# owns the watcher's name until killed; prints its process id.
fake_tray_watcher() {
    gjs -c "const {Gio, GLib} = imports.gi;
        Gio.bus_own_name(Gio.BusType.SESSION, 'org.kde.StatusNotifierWatcher', 0, null, null, null);
        new GLib.MainLoop(null, false).run();" >/dev/null 2>&1 &
    echo $!
}
# window_place TITLE : "X Y WIDTH HEIGHT" of the Xwayland window of that title.
window_place() {
    local w
    w=$(window_shown "$1") || return 1
    DISPLAY=$KW_XW xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}
# click_window TITLE : a left click in the middle of the Xwayland window of that title, as a person
# gives a window the focus (the shell takes no activation from a program outside it).
click_window() {
    local x y width height
    read -r x y width height <<<"$(window_place "$1")" || return 1
    [ -n "$height" ] || return 1
    click_at $((x + width / 2)) $((y + height / 2))
}
# gsettings on GNOME's settings as the shell reads them (its home, whatever HOME a case set).
shell_gsettings() { XDG_CONFIG_HOME=$KW_WORK/shell-home/.config gsettings "$@"; }
# For wait_until, which runs its command again and again.
extension_running() { [ "$(extension_state)" = 1 ]; }
hellos_at_least() { [ "$(helper_linked)" -ge "$1" ]; }
