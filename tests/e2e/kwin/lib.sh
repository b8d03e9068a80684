# Helpers for the end-to-end cases of the Linux edition on a Plasma Wayland session: KWin runs nested
# in Xvfb (QPainter compositing, no GPU) with its own session bus and Xwayland, and the program runs
# as on a Plasma login. Self-contained (bash, Xvfb, xdotool, xwd, ImageMagick, dbus-daemon, qdbus,
# dbus-send, xfce4-panel), so that the same cases run on this machine's KWin and inside the Debian 13 root.
#
# Environment: KW_BIN the folder of a kwin_wayland without file capabilities, KW_WORK a work folder,
# QM_APP the program, KW_CLICK_TARGET a full-screen Wayland window that prints where it is clicked and
# the keys it gets, KW_DISPLAY the first X display number to try, QDBUS the qdbus to use.

KW_PASSED=0
KW_FAILED=0
KW_SIZE=${KW_SIZE:-1280x800}

pass() {
    KW_PASSED=$((KW_PASSED + 1))
    echo "PASS: $KW_CASE: $1"
}
fail() {
    KW_FAILED=$((KW_FAILED + 1))
    echo "FAIL: $KW_CASE: $1"
    [ -n "${2:-}" ] && echo "$2" | sed 's/^/      /'
    return 0
}
# check DESCRIPTION COMMAND... : a passed or failed check by the command's status.
check() {
    local desc=$1 out
    shift
    if out=$("$@" 2>&1); then pass "$desc"; return 0; fi
    fail "$desc" "$(echo "$out" | head -20)"
    return 1
}
# wait_until SECONDS COMMAND... : true once the command succeeds within that time.
wait_until() {
    local limit=$1 i
    shift
    for i in $(seq 1 $((limit * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    "$@"
}
case_begin() {
    KW_CASE=$1
    echo "---- $1"
}

# A display number free on this machine and, inside the root, on the machine around it (Xvfb also
# listens on an abstract socket that the root shares).
free_display() {
    local n=${KW_DISPLAY:-60}
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix; do
        n=$((n + 1))
    done
    echo "$n"
}

# kw_start [KWIN OPTIONS...] : Xvfb, a session bus and KWin with Xwayland; exports KW_X (the Xvfb
# display that carries KWin's output windows), KW_XW (Xwayland's display), WAYLAND_DISPLAY and the bus.
kw_start() {
    local n i
    n=$(free_display)
    KW_X=:$n
    Xvfb "$KW_X" -screen 0 "${KW_SIZE}x24" -nolisten tcp >"$KW_WORK/xvfb.log" 2>&1 &
    KW_XVFB_PID=$!
    for i in $(seq 1 100); do DISPLAY=$KW_X xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    export XDG_RUNTIME_DIR=$KW_WORK/run
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
    KW_BUS_PID=${bus##*$'\n'}
    export WAYLAND_DISPLAY=wayland-qm-e2e-$n
    # Every report to the program, for a look after a failure.
    dbus-monitor "interface='org.example.quillmark.Helper'" >"$KW_WORK/reports.log" 2>&1 &
    kw_start_kwin "$@"
}

# The keeper is KWin's first client on Xwayland: it tells Xwayland's display and keeps KWin running
# (KWin ends with the program it started).
kw_start_kwin() {
    local i
    rm -f "$KW_WORK/xwayland-display" "$KW_WORK/keeper.pid"
    printf '#!/bin/sh\necho $$ >"%s"\necho "$DISPLAY" >"%s"\nexec sleep 100000\n' "$KW_WORK/keeper.pid" \
        "$KW_WORK/xwayland-display" >"$KW_WORK/keeper"
    chmod +x "$KW_WORK/keeper"
    # The C locale and no full session: nested KWin 6 crashes in a Japanese locale and ends after a
    # while when told it runs a whole session. A home of its own: KWin keeps the global shortcuts
    # there, and a key saved for another action would not be given to the program's.
    mkdir -p "$KW_WORK/kwin-home"
    env -u KDE_FULL_SESSION -u XDG_CONFIG_HOME HOME="$KW_WORK/kwin-home" LC_ALL=C LANG=C DISPLAY="$KW_X" \
        "$KW_BIN/kwin_wayland" --x11-display "$KW_X" \
        --width "${KW_SIZE%x*}" --height "${KW_SIZE#*x}" --socket "$WAYLAND_DISPLAY" "$@" --xwayland \
        "$KW_WORK/keeper" >>"$KW_WORK/kwin.log" 2>&1 &
    KW_PID=$!
    for i in $(seq 1 300); do [ -s "$KW_WORK/xwayland-display" ] && break; sleep 0.1; done
    KW_XW=$(cat "$KW_WORK/xwayland-display" 2>/dev/null)
    [ -n "$KW_XW" ] && wait_until 10 kwin_answers && arrange_outputs
}

# KWin opens its output windows one on another; side by side, in the order of its outputs, the X
# pointer reaches each where that output lies in KWin's own space.
arrange_outputs() {
    local window x=0
    for window in $(output_windows); do
        DISPLAY=$KW_X xdotool windowmove "$window" "$x" 0
        x=$((x + $(DISPLAY=$KW_X xwininfo -id "$window" | awk '/Width:/ { print $2 }')))
    done
}

# kw_start_scaled SCALE WIDTH HEIGHT : kw_start with one output of that logical size at that scale
# (KW_SIZE is then its size in the output's own pixels). KWin 6 takes the scale from its stored output
# configuration rather than from --scale: the first start writes that configuration, which then gets
# the scale for a second start.
kw_start_scaled() {
    local config=$KW_WORK/kwin-home/.config/kwinoutputconfig.json
    rm -f "$config"  # what earlier sessions stored for their outputs
    kw_start --scale "$1" --width "$2" --height "$3" || return 1
    # KWin 5 stores no such file; KWin 6 writes it at the first start, whose own scale may not be applied.
    [ -f "$config" ] || return 0
    kw_stop_kwin
    sed -i -E "s/\"scale\": [0-9.]+/\"scale\": $1/" "$config"
    kw_start_kwin --scale "$1" --width "$2" --height "$3"
}

kwin_answers() { "$QDBUS" org.kde.KWin /Scripting >/dev/null 2>&1; }

# KWin, and its keeper, which KWin leaves running.
kw_stop_kwin() {
    [ -s "$KW_WORK/keeper.pid" ] && kill "$(cat "$KW_WORK/keeper.pid")" 2>/dev/null
    rm -f "$KW_WORK/keeper.pid"
    kill "$KW_PID" 2>/dev/null
    wait "$KW_PID" 2>/dev/null
}

kw_stop() {
    panel_stop
    kill_apps
    kw_stop_kwin
    kill "$KW_BUS_PID" "$KW_XVFB_PID" 2>/dev/null  # the monitor ends with the bus
    wait "$KW_XVFB_PID" 2>/dev/null
}

# new_home NAME [SETTEI.INI TEXT] : a fresh home folder for the program, with a settings file if given.
new_home() {
    export HOME=$KW_WORK/homes/$1
    rm -rf "$HOME"
    mkdir -p "$HOME/Documents"
    if [ -n "${2:-}" ]; then
        mkdir -p "$HOME/Documents/ユウナギ堂/QuillmarkData"
        printf '%b' "$2" >"$HOME/Documents/ユウナギ堂/QuillmarkData/Settei.ini"
    fi
}
settings_file() { echo "$HOME/Documents/ユウナギ堂/QuillmarkData/Settei.ini"; }
# setting_is SECTION KEY VALUE
setting_is() {
    tr -d '\r' <"$(settings_file)" 2>/dev/null | awk -v s="[$1]" -v k="$2" -v v="$3" '
        /^\[/ { inside = ($0 == s) } inside && index($0, k "=") == 1 { found = substr($0, length(k) + 2) }
        END { exit (found "" == v "") ? 0 : 1 }' && return 0
    echo "$(settings_file):"
    cat "$(settings_file)" 2>&1
    return 1
}

# launch NAME COMMAND... : runs it in the background; its process id goes to NAME.pid, its exit code
# to NAME.rc once it ends, its output to NAME.out.
launch() {
    local name=$1
    shift
    rm -f "$KW_WORK/$name.rc"
    (
        "$@" >"$KW_WORK/$name.out" 2>&1 &
        pid=$!
        echo $pid >"$KW_WORK/$name.pid"
        wait $pid
        status=$?
        # A run killed and started again under the same name must not hand its status to the new one.
        [ "$(cat "$KW_WORK/$name.pid" 2>/dev/null)" = "$pid" ] && echo $status >"$KW_WORK/$name.rc"
    ) &
    wait_until 5 test -s "$KW_WORK/$name.pid"
}

# app_start NAME [ARGS...] : the program as a Plasma login starts it, on Xwayland (KW_APP_DISPLAY
# overrides the X display).
app_start() {
    local name=$1
    shift
    (cd "$HOME" && launch "$name" env DISPLAY="${KW_APP_DISPLAY:-$KW_XW}" XDG_CURRENT_DESKTOP=KDE \
        XDG_SESSION_TYPE=wayland LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$QM_APP" "$@")
}
app_pid() { cat "$KW_WORK/$1.pid" 2>/dev/null; }
app_running() { kill -0 "$(app_pid "$1")" 2>/dev/null; }
# app_exit_code NAME SECONDS : the exit code once it ended within that time, nothing while it runs on.
app_exit_code() {
    wait_until "$2" test -s "$KW_WORK/$1.rc" >/dev/null 2>&1 && cat "$KW_WORK/$1.rc"
}
kill_apps() {
    local f
    for f in "$KW_WORK"/*.pid; do
        [ -e "$f" ] && [ "$f" != "$KW_WORK/keeper.pid" ] || continue
        kill "$(cat "$f")" 2>/dev/null
        rm -f "$f"
    done
    sleep 0.3
}

# KWin's own settings, in the home it runs with.
kwinrc() { echo "$KW_WORK/kwin-home/.config/kwinrc"; }
# set_xwayland_eavesdrops VALUE : KWin's Legacy X11 App Support set while KWin runs: a new kwinrc
# renamed over the old one (as KDE's settings are saved), then KWin told to reload its settings, which it
# does not do on a change of the file alone.
set_xwayland_eavesdrops() {
    local file
    file=$(kwinrc)
    mkdir -p "$(dirname "$file")"
    { grep -v '^XwaylandEavesdrops=' "$file" 2>/dev/null; printf '[Xwayland]\nXwaylandEavesdrops=%s\n' "$1"; } >"$file.new"
    mv "$file.new" "$file"
    dbus-send --session --type=signal /KWin org.kde.KWin.reloadConfig
}

script_loaded() {
    [ "$("$QDBUS" org.kde.KWin /Scripting org.kde.kwin.Scripting.isScriptLoaded quillmark-reporter 2>/dev/null)" = true ]
}
# How many loaded scripts KWin holds (objects /<id> on KWin 5, /Scripting/Script<id> on KWin 6).
script_count() { "$QDBUS" org.kde.KWin 2>/dev/null | grep -cE '^/[0-9]+$|^/Scripting/Script[0-9]+$'; }

# The program's script as the program loads it: beside the program, or where the package puts it.
script_file() {
    local beside
    beside=$(dirname "$QM_APP")/kwin/quillmark-reporter.js
    [ -f "$beside" ] && echo "$beside" || echo "$(dirname "$QM_APP")/../share/quillmark/kwin/quillmark-reporter.js"
}
# shortcut_titled ID TITLE : KWin's global shortcuts hold the action ID with that title.
shortcut_titled() {
    dbus-send --session --print-reply --dest=org.kde.kglobalaccel /component/kwin \
        org.kde.kglobalaccel.Component.allShortcutInfos 2>&1 | grep -A1 -F "string \"$1\"" | grep -qF "string \"$2\""
}

# Input on the Xvfb display reaches KWin as its pointer and keyboard.# Input on the Xvfb display reaches KWin as its pointer and keyboard.
pointer_to() { DISPLAY=$KW_X xdotool mousemove "$1" "$2"; }
key() { DISPLAY=$KW_X xdotool key "$1"; }

# KWin's output windows on the Xvfb display, left to right.
output_windows() {
    DISPLAY=$KW_X xwininfo -root -children | grep -F '"KDE Wayland Compositor' | sed 's/^ *//; s/ .*//' | sort
}
# colour_at X Y [OUTPUT] : the colour KWin shows at a point of an output (the first, or the given
# one counted from 1), in that output's window, as #RRGGBB.
colour_at() {
    local window
    window=$(output_windows | sed -n "${3:-1}p")
    DISPLAY=$KW_X xwd -silent -id "$window" | convert xwd:- -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        grep -oE '#[0-9A-F]{6}' | head -1
}
# flash_colours X Y SECONDS : the colours seen at a point over that time, one line per change.
flash_colours() {
    local end=$(($(date +%s) + $3))
    while [ "$(date +%s)" -lt "$end" ]; do colour_at "$1" "$2"; done | uniq
}
# flashes_at X Y : the marker flashes there: of its red, green and blue at least two seen within 3 s,
# and no colour but those and black (the background where the marker was not yet drawn).
flashes_at() {
    local seen
    seen=$(flash_colours "$1" "$2" 3)
    echo "seen: $(echo $seen)"
    [ "$(echo "$seen" | grep -xE '#FF0000|#008000|#0000FF' | sort -u | wc -l)" -ge 2 ] &&
        ! echo "$seen" | grep -qvxE '#FF0000|#008000|#0000FF|#000000'
}
colour_is() { [ "$(colour_at "$1" "$2")" = "$3" ]; }
flash_colour_at() { colour_at "$1" "$2" "${3:-1}" | grep -qxE '#FF0000|#008000|#0000FF'; }
dark_at() { [ "$(colour_at "$1" "$2" "${3:-1}")" = "#000000" ]; }

# ---- A panel with a StatusNotifierItem host, as on a person's desktop. Nested KWin runs no
# plasmashell: XFCE's panel, with only its notification area (a host that draws the items' menus
# itself), stands in for it on Xwayland.

bus_name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        "string:$1" 2>/dev/null | grep -q 'boolean true'
}
# bus_property SERVICE PATH INTERFACE NAME : dbus-send's print of the property's value.
bus_property() {
    dbus-send --session --print-reply --dest="$1" "$2" org.freedesktop.DBus.Properties.Get "string:$3" "string:$4"
}
host_registered() {
    bus_property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher \
        IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}

# panel_start HOME : the panel, with its settings in HOME, read through a settings daemon (xfconfd) of
# its own; true once the panel is registered as a host. Qt looks for a host when the program starts:
# the panel comes first, as at a login.
panel_start() {
    local home=$1 channel=$1/.config/xfce4/xfconf/xfce-perchannel-xml xfconfd
    mkdir -p "$channel"
    # One panel along the top, 32 pixels high, holding only the notification area.
    cat >"$channel/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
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
    # Started here: the bus would start it in the bus's own home.
    xfconfd=$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/org.xfce.Xfconf.service)
    HOME=$home XDG_CONFIG_HOME=$home/.config "$xfconfd" >"$KW_WORK/xfconfd.log" 2>&1 &
    echo $! >"$KW_WORK/xfconfd.id"
    wait_until 5 bus_name_owned org.xfce.Xfconf || return 1
    # On Xwayland, as Debian 12's panel can only be (Debian 13's could also take Wayland); in a session
    # of its own, which its plugins' processes share, to be ended with it.
    env -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$KW_XW" GDK_BACKEND=x11 \
        NO_AT_BRIDGE=1 setsid xfce4-panel >"$KW_WORK/panel.log" 2>&1 &
    echo $! >"$KW_WORK/panel.id"
    wait_until 15 host_registered
}

panel_stop() {
    [ -s "$KW_WORK/panel.id" ] && kill -- -"$(cat "$KW_WORK/panel.id")" 2>/dev/null
    [ -s "$KW_WORK/xfconfd.id" ] && kill "$(cat "$KW_WORK/xfconfd.id")" 2>/dev/null
    rm -f "$KW_WORK/panel.id" "$KW_WORK/xfconfd.id"
    wait_until 5 not bus_name_owned org.kde.StatusNotifierWatcher
}

# tray_item : "SERVICE PATH" of the first item registered with the panel's watcher.
tray_item() {
    local item
    item=$(bus_property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher \
        RegisteredStatusNotifierItems 2>/dev/null | grep -oE '"[^"]+"' | tr -d '"' | head -1)
    [ -n "$item" ] || return 1
    case "$item" in
        */*) echo "${item%%/*} /${item#*/}" ;;
        *) echo "$item /StatusNotifierItem" ;;
    esac
}
bus_owner_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
        "string:$1" 2>/dev/null | awk '/uint32/ { print $2 }'
}

# tray_menu_layout SERVICE PATH : the menu the item exports (dbusmenu), one line per item that is no
# separator, top to bottom: "CHECKED LABEL", CHECKED 1 for a ticked item.
tray_menu_layout() {
    local menu
    menu=$(bus_property "$1" "$2" org.kde.StatusNotifierItem Menu | grep -oE '"/[^"]*"' | tr -d '"')
    [ -n "$menu" ] || return 1
    dbus-send --session --print-reply --dest="$1" "$menu" com.canonical.dbusmenu.GetLayout int32:0 int32:-1 \
        array:string:label,type,toggle-state | awk '
        function item_done() { if (id != "" && id != 0 && !separator && label != "") print ticked, label }
        /^ *int32 [0-9]+$/ { item_done(); id = $2; label = ""; separator = 0; ticked = 0; next }
        property == "label" { label = $0; sub(/^[^"]*"/, "", label); sub(/"$/, "", label) }
        property == "type" && /"separator"/ { separator = 1 }
        property == "toggle-state" && / 1$/ { ticked = 1 }
        { property = "" }
        /^ *string "(label|type|toggle-state)"$/ { property = $2; gsub(/"/, "", property) }
        END { item_done() }'
}

# The program's icon is drawn by the panel: found in the panel's band of KWin's output by the red of its
# outer ring (no other red there). Prints its centre.
tray_icon_centre() {
    DISPLAY=$KW_X xwd -silent -id "$(output_windows | head -1)" |
        convert xwd:- -crop "${KW_SIZE%x*}x40+0+0" +repage -depth 8 txt:- 2>/dev/null | awk -F'[,:() ]+' '
        NR > 1 && $3 >= 200 && $4 <= 60 && $5 <= 60 { n++; sx += $1; sy += $2 }
        END { if (n < 10) exit 1; print int(sx / n), int(sy / n) }'
}

# popup_menus : "WINDOW PID" of each popup menu shown on Xwayland.
popup_menus() {
    local w props
    for w in $(DISPLAY=$KW_XW xdotool search --onlyvisible --name '' 2>/dev/null); do
        props=$(DISPLAY=$KW_XW xprop -id "$w" _NET_WM_WINDOW_TYPE _NET_WM_PID 2>/dev/null)
        echo "$props" | grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU &&
            echo "$w $(echo "$props" | awk '/_NET_WM_PID/ { print $NF }')"
    done
}
# panel_menu : the popup menu that the panel (one of its processes) shows.
panel_menu() {
    local w pid
    while read -r w pid; do
        [ "$(ps -o sid= -p "$pid" 2>/dev/null | tr -d ' ')" = "$(cat "$KW_WORK/panel.id" 2>/dev/null)" ] &&
            { echo "$w"; return 0; }
    done < <(popup_menus)
    return 1
}

# program_menu NAME : a popup menu that the program shows itself.
program_menu() { popup_menus | awk -v pid="$(app_pid "$1")" '$2 == pid { found = 1; print } END { exit !found }'; }

# tray_open_menu : a right click on the icon in the panel; prints the menu the panel then shows.
tray_open_menu() {
    local c
    c=$(tray_icon_centre) || return 1
    # shellcheck disable=SC2086
    pointer_to $c && sleep 0.3 && DISPLAY=$KW_X xdotool click 3 && wait_until 5 panel_menu >/dev/null && panel_menu
}

# menu_rows MENU : one line per item of the drawn menu, top to bottom, separators left out: "X Y TICKED",
# its middle and 1 for a tick. Read from KWin's output inside the menu's body (GTK draws a shadow
# around it inside the window: _GTK_FRAME_EXTENTS): a band of rows with dark pixels in the text column
# is an item, dark pixels left of it a tick.
menu_rows() {
    local x y w h left right top bottom
    read -r x y w h <<<"$(DISPLAY=$KW_XW xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')"
    read -r left right top bottom <<<"$(DISPLAY=$KW_XW xprop -id "$1" _GTK_FRAME_EXTENTS | grep -oE '[0-9]+(, [0-9]+){3}' | tr -d ,)"
    x=$((x + ${left:-0})) y=$((y + ${top:-0})) w=$((w - ${left:-0} - ${right:-0})) h=$((h - ${top:-0} - ${bottom:-0}))
    DISPLAY=$KW_X xwd -silent -id "$(output_windows | head -1)" |
        convert xwd:- -crop "${w}x${h}+$x+$y" +repage -colorspace Gray -threshold 45% txt:- 2>/dev/null |
        awk -F'[,: ]+' -v x="$x" -v y="$y" -v w="$w" -v textx=26 '
        NR > 1 && /#000000/ { if ($1 >= textx && $1 < w - 8) text[$2] = 1; else if ($1 >= 4 && $1 < textx) tick[$2] = 1 }
        END {
            for (r = 0; r <= 2000; r++) {
                if (r in text) { if (!inband) { inband = 1; top = r; ticked = 0 } if (r in tick) ticked = 1 }
                else if (inband) { print x + int(w / 2), y + int((top + r - 1) / 2), ticked; inband = 0 }
            }
        }'
}

# menu_shows_layout MENU SERVICE PATH : the drawn menu has the exported menu's items, ticks where it
# has them.
menu_shows_layout() {
    local drawn exported
    drawn=$(menu_rows "$1" | awk '{ printf "%s", $3 }')
    exported=$(tray_menu_layout "$2" "$3" | awk '{ printf "%s", $1 }')
    [ -n "$drawn" ] && [ "$drawn" = "$exported" ] && return 0
    echo "drawn rows (ticks): $drawn; exported items (ticks): $exported"
    tray_menu_layout "$2" "$3"
    return 1
}

# menu_item_at MENU SERVICE PATH TEXT : where the drawn menu shows the exported item whose label holds
# TEXT: "X Y".
menu_item_at() {
    local index
    index=$(tray_menu_layout "$2" "$3" | grep -nF "$4" | head -1 | cut -d: -f1)
    [ -n "$index" ] && menu_rows "$1" | sed -n "${index}p" | awk '{ print $1, $2 }' | grep .
}

# click_at X Y : the pointer there, then a left click, as a hand does it.
click_at() { pointer_to "$1" "$2" && sleep 0.3 && DISPLAY=$KW_X xdotool click 1; }

# window_shown TITLE : a window of that title is mapped on Xwayland.
window_shown() { DISPLAY=$KW_XW xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 | grep .; }

# contains TEXT PART : the text holds that part (for check).
contains() { [[ $1 == *"$2"* ]]; }

# not COMMAND... : true when the command fails (for wait_until and check).
not() { ! "$@"; }
