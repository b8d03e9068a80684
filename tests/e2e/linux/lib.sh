# Helpers for the end-to-end cases of the Linux edition: the program on Xvfb with openbox as the
# window manager and trayer as the XEmbed tray. The shared helpers (checks, pixels, windows, settings
# file) come from ../lib.sh; what differs from the Wine runs is redefined here. Each case gets a
# fresh home folder where the Wine cases get a fresh prefix, so the case skeleton stays the same.

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
# case_begin re-runs a case file started on its own through the run-all.sh of this folder.
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# e2e_init DIR : work folders and a clean session environment: no D-Bus session (so the tray icon
# uses XEmbed), no Wayland, Japanese locale.
e2e_init() {
    E2E_DIR=${1:?e2e_init needs a folder}
    mkdir -p "$E2E_DIR"/{logs,pids,prefixes,shots,bin} || return 1
    E2E_DIR=$(cd "$E2E_DIR" && pwd)
    export E2E_DIR
    unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CONFIG_HOME XDG_CURRENT_DESKTOP
    unset QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR SESSION_MANAGER
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    export E2E_TEMPLATE=$E2E_DIR/prefixes/template
}

E2E_DESKTOP="openbox, trayer"

# start_desktop [PID_DIR] : openbox and trayer on $DISPLAY (started by start_display); their process ids
# go into PID_DIR (default: the run's).
start_desktop() {
    local pids=${1:-$E2E_DIR/pids}
    openbox >"$E2E_DIR/logs/openbox.log" 2>&1 &
    echo $! >"$pids/openbox"
    # openbox first: a panel that maps while the window manager is still starting may stay unmapped
    local i
    for i in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    trayer_start "$pids/trayer"
}

# trayer_start PID_FILE : trayer along the top right, its process id in PID_FILE; true once its panel
# shows.
trayer_start() {
    local i attempt
    for attempt in 1 2; do
        trayer --edge top --align right --widthtype pixel --width 120 --height 32 --heighttype pixel \
            --transparent false --SetDockType true --expand false >>"$E2E_DIR/logs/trayer.log" 2>&1 &
        echo $! >"$1"
        for i in $(seq 1 100); do
            xdotool search --onlyvisible --class '^trayer$' >/dev/null 2>&1 && return 0
            sleep 0.1
        done
        kill "$(cat "$1")" 2>/dev/null
    done
    _e2e_err "trayer did not show its panel on $DISPLAY: $(tail -n 5 "$E2E_DIR/logs/trayer.log" | tr '\n' ' ')"
    return 1
}

# trayer_stop PID_FILE : ends the trayer started with that file and waits until its panel is gone.
trayer_stop() {
    local i
    [ -s "$1" ] && kill "$(cat "$1")" 2>/dev/null
    rm -f "$1"
    for i in $(seq 1 50); do
        xdotool search --onlyvisible --class '^trayer$' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

stop_display() {
    local f
    for f in trayer openbox xvfb; do
        [ -f "$E2E_DIR/pids/$f" ] || continue
        kill "$(cat "$E2E_DIR/pids/$f")" 2>/dev/null
        rm -f "$E2E_DIR/pids/$f"
    done
}

# new_prefix NAME : a fresh home folder for the case (documents, autostart and runtime folders).
new_prefix() {
    local home=$E2E_DIR/prefixes/$1
    rm -rf "$home"
    mkdir -p "$home/run" || return 1
    chmod 700 "$home/run"
    export HOME=$home XDG_RUNTIME_DIR=$home/run
    export WINEPREFIX=$home   # the name the shared helpers use for a case's own folder
}
stop_prefix() { return 0; }
remove_prefix() {
    case "${WINEPREFIX:-}" in "$E2E_DIR"/prefixes/*) rm -rf "$WINEPREFIX" ;; esac
    unset WINEPREFIX
}

prefix_dir() {
    case "$1" in
        documents) echo "$HOME/Documents" ;;
        startup) echo "$HOME/.config/autostart" ;;
        *) _e2e_err "prefix_dir: unknown $1"; return 1 ;;
    esac
}

install_app() {
    [ -x "${QM_EXE:-}" ] || { _e2e_err "program not built: ${QM_EXE:-QM_EXE unset}"; return 1; }
    QM_APP=$QM_EXE
}

# _e2e_launch EXE [ARGS...] : a Linux program runs as it is.
_e2e_launch() { exec "$@"; }

# app_windows NAME [xdotool options] : the X windows of the program started as NAME.
app_windows() {
    local pid
    pid=$(app_pid "$1") || return 1
    shift
    [ -n "$pid" ] && xdotool search "$@" --pid "$pid" 2>/dev/null
}

# tray_window : the program's icon window docked in the tray (Qt names it after the program).
tray_window() {
    local w
    for w in $(app_windows "${E2E_TRAY_APP:-app}" --onlyvisible); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = quillmark ] || continue
        [ "$(xwininfo -id "$w" 2>/dev/null | sed -n 's/.*Map State: //p')" = IsViewable ] && { echo "$w"; return 0; }
    done
    return 1
}

tray_icon_centre() {
    local g x y w h
    g=$(window_geometry "$(tray_window)") || { _e2e_err "no tray icon window"; return 1; }
    read -r x y w h <<<"$g"
    echo "$((x + w / 2)) $((y + h / 2))"
}

# tray_icon_present : the icon window is docked inside the tray panel and shows a picture.
tray_icon_present() {
    local c x y shot colours
    c=$(tray_icon_centre) || return 1
    read -r x y <<<"$c"
    [ "$y" -lt 32 ] || { _e2e_err "the icon window is not in the panel (centre $c)"; return 1; }
    shot=$E2E_DIR/shots/.tray.png
    import -window root -crop "16x16+$((x - 8))+$((y - 8))" +repage "$shot" 2>/dev/null || return 1
    colours=$(convert "$shot" -format '%k' info: 2>/dev/null)
    [ "${colours:-1}" -gt 1 ]
}

# _e2e_app_popups : the program's visible override-redirect windows (menus, the marker).
_e2e_app_popups() {
    local w
    for w in $(app_windows "${E2E_TRAY_APP:-app}" --onlyvisible); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$w"
    done
}

# _e2e_is_menu WINDOW : Qt's menus are override-redirect windows named after the program, of the
# plain type; the docked icon carries the extra override type, the marker the form's caption.
_e2e_is_menu() {
    [ "$(xdotool getwindowname "$1" 2>/dev/null)" = quillmark ] || return 1
    ! xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_KDE_NET_WM_WINDOW_TYPE_OVERRIDE'
}

popup_menu_window() {
    local t=${1:-5} i w
    for i in $(seq 1 $((t * 10))); do
        for w in $(_e2e_app_popups); do _e2e_is_menu "$w" && { echo "$w"; return 0; }; done
        sleep 0.1
    done
    _e2e_err "no popup menu of the program"
    return 1
}

tray_open_menu() {
    local i w t=${3:-8}
    tray_click "${1:-3}" || return 1
    for i in $(seq 1 $((t * 10))); do
        for w in $(_e2e_app_popups); do _e2e_is_menu "$w" && { sleep 0.2; echo "$w"; return 0; }; done
        sleep 0.1
    done
    _e2e_err "no popup menu appeared after the click"
    return 1
}

# menu_choose MENU_WINDOW KEY : the open menu holds the keyboard grab, so the key goes to it.
menu_choose() {
    xdotool keydown "$2" && sleep 0.05 && xdotool keyup "$2"
}

# menu_items : one line per item of the open popup menu, top to bottom, separators left out:
# "INDEX checked=0|1 X Y", X Y the middle of its row on the screen. Read from the pixels: a row band with dark text pixels is an item; dark pixels
# in the check column left of the text mean a check mark. E2E_MENU_INSET pixels of the window's edge
# are left out (a shadow drawn inside it).
menu_items() {
    local w g x y wd ht shot inset=${E2E_MENU_INSET:-0}
    w=$(popup_menu_window 2) || return 1
    g=$(window_geometry "$w") || return 1
    read -r x y wd ht <<<"$g"
    x=$((x + inset)) y=$((y + inset)) wd=$((wd - 2 * inset)) ht=$((ht - 2 * inset))
    shot=$E2E_DIR/shots/.menu.png
    import -window root "$shot" 2>/dev/null || return 1
    convert "$shot" -crop "${wd}x${ht}+${x}+${y}" +repage -colorspace Gray -threshold 45% txt:- 2>/dev/null |
        awk -F'[,: ]+' -v textx=26 -v cx=$((x + wd / 2)) -v top="$y" '
        NR > 1 && $0 ~ /#000000/ {
            if ($1 >= textx) text[$2] = 1; else if ($1 >= 6) mark[$2] = 1
        }
        END {
            n = 0; inband = 0
            for (r = 0; r <= 2000; r++) {
                if (r in text) { if (!inband) { inband = 1; checked = 0; first = r } if (r in mark) checked = 1 }
                else if (inband) { print n, "checked=" checked, cx, top + int((first + r - 1) / 2); n++; inband = 0 }
            }
        }'
}

# menu_click INDEX : a left click on item INDEX of the open popup menu (separators not counted).
menu_click() {
    local row
    row=$(menu_items | awk -v i="$1" '$1 == i { print $3, $4 }')
    [ -n "$row" ] || { _e2e_err "the open menu has no item $1"; return 1; }
    # shellcheck disable=SC2086
    xdotool mousemove $row && sleep 0.2 && xdotool click 1
}

# menu_marks_are MARKS : the open menu's check marks, item by item, are MARKS (such as 0011000).
menu_marks_are() {
    local got
    got=$(menu_items | awk '{ printf "%s", substr($2, 9, 1) }')
    [ "$got" = "$1" ] || { echo "check marks $got, wanted $1"; menu_items; return 1; }
}

# menu_item_checked INDEX : 1 or 0, the check mark of item INDEX (separators not counted).
menu_item_checked() {
    menu_items | awk -v i="$1" '$1 == i { print substr($2, 9, 1) }'
}

# key_hold KEY [HOLD_MS] : hold a key HOLD_MS (default 400) so that a 100 ms poll sees it down. X key
# state is global, so the focus stays where it is.
key_hold() {
    local key=$1 hold=${2:-400}
    xdotool keydown "$key" && _e2e_sleep_ms "$hold" && xdotool keyup "$key"
}

# press_key_focused KEY WINDOW [HOLD_MS] : activate WINDOW through the window manager, then press KEY.
press_key_focused() {
    local key=$1 w=$2 hold=${3:-60}
    xdotool windowactivate --sync "$w" >/dev/null 2>&1 || xdotool windowfocus --sync "$w" 2>/dev/null || return 1
    xdotool keydown "$key" && _e2e_sleep_ms "$hold" && xdotool keyup "$key"
}

# pointer_off_tray : the pointer away from the tray, so that no tip covers what a case looks at.
pointer_off_tray() { xdotool mousemove 900 700; }

# wait_box TITLE [TIMEOUT_S] : a dialog-type window titled TITLE (a message box).
wait_box() {
    local t=${2:-5} t0 w
    t0=$(_e2e_ms)
    while [ $(($(_e2e_ms) - t0)) -lt $((t * 1000)) ]; do
        for w in $(find_window_by_title "$1"); do
            xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    _e2e_err "no message box titled '$1' after ${t}s"
    return 1
}

wait_box_gone() {
    local t=${2:-5} t0
    t0=$(_e2e_ms)
    while [ $(($(_e2e_ms) - t0)) -lt $((t * 1000)) ]; do
        [ -z "$(find_window_by_title "$1")" ] && return 0
        sleep 0.1
    done
    echo "a window titled $1 is still shown"
    return 1
}

# pixel_watch_start X Y MS FILE / pixel_watch_end T0 : sample one pixel as fast as import allows, in
# the background; the lines are "MS R,G,B" with MS from the epoch, turned into colour names at the end.
pixel_watch_start() {
    E2E_WATCH_FILE=$4
    rm -f "$E2E_WATCH_FILE"
    (
        local end=$(($(_e2e_ms) + $3))
        while [ "$(_e2e_ms)" -lt "$end" ]; do echo "$(_e2e_ms) $(screenshot_pixel "$1" "$2")"; done
    ) >"$E2E_WATCH_FILE" &
    E2E_WATCH_PID=$!
}

# start_and_wait_tray [NAME] : start the program and wait until its icon is docked in the tray.
start_and_wait_tray() {
    local name=${1:-app} i
    start_app "$name" || return 1
    for i in $(seq 1 150); do
        E2E_TRAY_APP=$name tray_icon_present 2>/dev/null && return 0
        app_running "$name" || { _e2e_err "$name ended early with status $(cat "$E2E_DIR/pids/$name.rc" 2>/dev/null)"; return 1; }
        sleep 0.1
    done
    _e2e_err "no tray icon 15 s after the start"
    return 1
}

# move_in_steps X Y : the pointer to X,Y in five steps as a mouse makes them (XTEST motion, which the
# server reports as raw motion; a warp is not), so that the program trusts motion to wake it.
move_in_steps() {
    xdotool mousemove $(($1 - 100)) "$2"
    local i
    for i in 1 2 3 4 5; do xdotool mousemove_relative 20 0; sleep 0.15; done
}

# autostart_entry : the program's XDG autostart entry.
autostart_entry() { echo "$(prefix_dir startup)/クイルマーク.desktop"; }

# window_geometry WINDOW : "X Y W H" of the window's own area on the screen; xwininfo counts a
# window manager's frame right where xdotool counts it twice.
window_geometry() {
    [ -n "$1" ] || return 1   # xwininfo without a window would wait for a click
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { if (x == "") exit 1; print x, y, w, h }'
}

# focus_window WINDOW : activate WINDOW through the window manager and wait until it is the active one.
focus_window() {
    local i
    for i in $(seq 1 25); do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.2
    done
    _e2e_err "window $1 did not become active"
    return 1
}
