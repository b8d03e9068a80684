# Helpers for Quillmark's end-to-end tests: the Windows build under Wine (64-bit loader) on Xvfb.
# Sourced by tests/e2e/run-all.sh and by every case file. Functions return non-zero on failure and
# say why on stderr. Nothing here touches the real home folder: HOME points into the work folder.
#
# Run-wide (run-all.sh):  e2e_init DIR; start_display; make_template; build_inspector
# Per case (case_*.sh):   case_begin NAME; install_app; run_app_bg ...; check ...; case_end

E2E_WINE64=${E2E_WINE64:-/usr/lib/wine/wine64}   # /usr/bin/wine would pick the 32-bit loader
E2E_WINESERVER=${E2E_WINESERVER:-/usr/lib/wine/wineserver}
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The program's names as the tests see them.
QM_TITLE='クイルマーク'
QM_SETTINGS_TITLE='クイルマークの設定'
QM_ABOUT_TITLE='クイルマークのバージョン情報'
QM_DATA_SUBDIR='ユウナギ堂/QuillmarkData'
QM_INSTALL_WIN='C:\Program Files\Quillmark'

_e2e_err() { echo "e2e: $*" >&2; }
_e2e_ms() { echo $(($(date +%s%N) / 1000000)); }

# marker_corners_transparent : the 50x50 marker at (410,310) is round: the corners of its square
# show the black screen below, its centre does not.
marker_corners_transparent() {
    local shot=$E2E_SHOTS/corners.png p
    screenshot "$shot"
    for p in "411 311" "458 311" "411 358" "458 358"; do
        # shellcheck disable=SC2086
        [ "$(screenshot_pixel $p "$shot")" = 0,0,0 ] || { echo "corner $p is $(screenshot_pixel $p "$shot")"; return 1; }
    done
    [ "$(screenshot_pixel 435 335 "$shot")" != 0,0,0 ] || { echo "centre is black"; return 1; }
}

# tally_case NAME LOG STATUS MS : adds a finished case's PASS and FAIL lines to the run's totals
# (total_pass, total_fail, summary of the caller); a case that ended before any check counts as failed.
tally_case() {
    local name=$1 log=$2 status=$3 ms=$4 p m
    p=$(grep -c '^PASS: ' "$log")
    m=$(grep -c '^FAIL: ' "$log")
    if [ "$status" -ne 0 ] && [ "$m" -eq 0 ]; then
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
            echo "FAIL: $name: did not finish within ${case_timeout}s"
        else
            echo "FAIL: $name: ended with status $status before its checks (log below)"
            tail -n 20 "$log" | sed 's/^/      /'
        fi
        m=1
    fi
    total_pass=$((total_pass + p))
    total_fail=$((total_fail + m))
    summary+=("$(printf '%-24s %3d passed %3d failed %6.1f s' "$name" "$p" "$m" "$(awk -v t="$ms" 'BEGIN{print t/1000}')")")
}

# print_run_summary TITLE : the run's table and closing count; fails when any case failed.
print_run_summary() {
    echo "---- $1 (whole run $(awk -v t="$(($(_e2e_ms) - t_run))" 'BEGIN{printf "%.1f", t/1000}') s)"
    printf '%s\n' "${summary[@]}"
    echo "screenshots and logs: $out"
    echo "$total_pass passed, $total_fail failed"
    [ "$total_fail" -eq 0 ]
}
_e2e_sleep_ms() { sleep "$(awk -v m="$1" 'BEGIN{printf "%.3f", m/1000}')"; }

# ---------------------------------------------------------------- run-wide set-up

# e2e_init DIR : work folders and a quiet, sandboxed Wine environment.
e2e_init() {
    E2E_DIR=${1:?e2e_init needs a folder}
    mkdir -p "$E2E_DIR"/{logs,pids,prefixes,home,shots,bin} || return 1
    E2E_DIR=$(cd "$E2E_DIR" && pwd)
    export E2E_DIR
    export HOME="$E2E_DIR/home"            # Wine links Documents, Desktop... to $HOME in a new prefix
    export WINEDEBUG=-all
    # mscoree,mshtml: no Mono/Gecko prompts; winemenubuilder: nothing written to the desktop;
    # winedbg: a crash ends the program (status 5) instead of hanging in the debugger
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe=d"
    export WINEARCH=win64
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8  # code page 932, LCID 0x0411
    export E2E_TEMPLATE=${E2E_TEMPLATE:-$E2E_DIR/prefixes/template}
}

# start_display [WxHxD] : Xvfb on the first free display from :42; exports DISPLAY. Another run may
# take the same number at the same moment: then ours ends at once and the next number is tried (the
# server that answers must be ours).
start_display() {
    local geom=${1:-1280x800x24} n=42 i pid attempt
    for attempt in 1 2 3 4 5; do
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 "$geom" -nolisten tcp >"$E2E_DIR/logs/xvfb.log" 2>&1 &
        pid=$!
        echo "$pid" >"$E2E_DIR/pids/xvfb"
        export DISPLAY=":$n"
        for i in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            xdpyinfo >/dev/null 2>&1 && sleep 0.2 && kill -0 "$pid" 2>/dev/null && return 0
            sleep 0.1
        done
        kill -0 "$pid" 2>/dev/null && break
        n=$((n + 1))
    done
    _e2e_err "Xvfb :$n did not start (see $E2E_DIR/logs/xvfb.log)"
    return 1
}

stop_display() {
    local f=$E2E_DIR/pids/xvfb
    [ -f "$f" ] || return 0
    kill "$(cat "$f")" 2>/dev/null
    rm -f "$f"
}

_e2e_winpath() { local p; p=$(readlink -m "$1"); printf 'Z:%s' "${p//\//\\}"; }

# make_template : the template prefix, made once per run (about 13 s): Managed=N (Wine draws
# title bars, boxes close at once and take the focus), the DLL overrides kept in the registry,
# and Desktop/Documents/... as real folders instead of links into $HOME.
make_template() {
    [ -f "$E2E_TEMPLATE/system.reg" ] && [ -f "$E2E_TEMPLATE/.quillmark-template" ] && return 0
    rm -rf "$E2E_TEMPLATE"
    mkdir -p "$(dirname "$E2E_TEMPLATE")"
    local log=$E2E_DIR/logs/template.log
    WINEPREFIX="$E2E_TEMPLATE" "$E2E_WINE64" wineboot -i >"$log" 2>&1 || {
        _e2e_err "wineboot failed, see $log"; return 1; }
    local reg=$E2E_DIR/logs/template.reg
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\r\n'
        printf '"winemenubuilder.exe"=""\r\n"winedbg.exe"=""\r\n"mscoree"=""\r\n"mshtml"=""\r\n\r\n'
    } >"$reg"
    WINEPREFIX="$E2E_TEMPLATE" "$E2E_WINE64" regedit /S "$(_e2e_winpath "$reg")" >>"$log" 2>&1
    # Windows links its interface faces to a Japanese face for the characters they lack (Tahoma to
    # MS UI Gothic); Wine's links name Windows' font files, which are not here. Without a link, an
    # English prefix draws Japanese menu items as boxes. Linked to the installed IPA faces instead:
    local face
    for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Segoe UI"; do
        WINEPREFIX="$E2E_TEMPLATE" "$E2E_WINE64" reg add \
            'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
            /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic\0ipag.ttf,IPAGothic' /f >>"$log" 2>&1
    done
    WINEPREFIX="$E2E_TEMPLATE" "$E2E_WINESERVER" -w
    local d
    for d in "$E2E_TEMPLATE"/drive_c/users/*/* \
        "$E2E_TEMPLATE"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Templates; do
        if [ -L "$d" ]; then rm -f "$d" && mkdir -p "$d"; fi
    done
    touch "$E2E_TEMPLATE/.quillmark-template"
}

# build_inspector OUTDIR : compile wininspect.exe and its hook library (x86_64 mingw-w64).
build_inspector() {
    local out=$1 src=$E2E_LIB_DIR/wininspect.cpp
    mkdir -p "$out"
    if [ ! -f "$out/wininspect.exe" ] || [ "$src" -nt "$out/wininspect.exe" ]; then
        x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -municode -mconsole -static "$src" \
            -o "$out/wininspect.exe" -lole32 -luuid -lshell32 -lgdi32 || return 1
    fi
    if [ ! -f "$out/wininspect_hook.dll" ] || [ "$src" -nt "$out/wininspect_hook.dll" ]; then
        x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -DWININSPECT_HOOK -shared -static "$src" \
            -o "$out/wininspect_hook.dll" -lgdi32 || return 1
    fi
    export E2E_INSPECT_EXE="$out/wininspect.exe"
}

# ---------------------------------------------------------------- prefixes

# new_prefix NAME : a fresh copy of the template (0.4-2.5 s, about 700 MB); exports WINEPREFIX.
new_prefix() {
    make_template || return 1
    local p=$E2E_DIR/prefixes/$1
    rm -rf "$p"
    cp -a "$E2E_TEMPLATE" "$p" || return 1
    export WINEPREFIX="$p"
}

# english_prefix NAME : LANG and LC_ALL set to en_US.UTF-8 and the case's prefix made afresh from a
# template that wineboot made under that locale, as an English Windows is installed in English (a
# prefix made under the Japanese locale keeps Japanese interface fonts, whose Shift-JIS character
# set an English session maps to a face without Latin letters).
english_prefix() {
    export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
    remove_prefix
    E2E_TEMPLATE=$E2E_DIR/prefixes/template-en new_prefix "$1"
}

# stop_prefix : end every process of $WINEPREFIX and wait until its wineserver has gone.
stop_prefix() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
    "$E2E_WINESERVER" -k 2>/dev/null
    timeout 20 "$E2E_WINESERVER" -w 2>/dev/null
    return 0
}

remove_prefix() {
    stop_prefix
    case "${WINEPREFIX:-}" in "$E2E_DIR"/prefixes/*) [ "$WINEPREFIX" != "$E2E_TEMPLATE" ] && rm -rf "$WINEPREFIX" ;; esac
    unset WINEPREFIX
}

# prefix_dir documents|startup|appdata|desktop : Linux path of that folder of the prefix's user.
prefix_dir() {
    local u base
    u=$(ls "$WINEPREFIX/drive_c/users" | grep -v -x Public | head -1)
    base=$WINEPREFIX/drive_c/users/$u
    case "$1" in
        documents) echo "$base/Documents" ;;
        desktop) echo "$base/Desktop" ;;
        appdata) echo "$base/AppData/Roaming" ;;
        startup) echo "$base/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/StartUp" ;;
        *) _e2e_err "prefix_dir: unknown $1"; return 1 ;;
    esac
}

# win_to_unix 'C:\...' : Linux path of a C: path of the prefix.
win_to_unix() {
    local p=${1#[Cc]:}
    printf '%s/drive_c%s' "$WINEPREFIX" "${p//\\//}"
}

# unix_to_win PATH : C:\... form of a Linux path inside $WINEPREFIX/drive_c.
unix_to_win() {
    local p=${1#"$WINEPREFIX"/drive_c}
    printf 'C:%s' "${p//\//\\}"
}

# ---------------------------------------------------------------- the program and its files

# install_app [WINDIR] : copy the program ($QM_EXE) into the prefix (default C:\Program Files\Quillmark);
# sets QM_APP (its Windows path).
install_app() {
    local dir=${1:-$QM_INSTALL_WIN}
    [ -f "${QM_EXE:-}" ] || { _e2e_err "program not built: ${QM_EXE:-QM_EXE unset}"; return 1; }
    mkdir -p "$(win_to_unix "$dir")" || return 1
    cp "$QM_EXE" "$(win_to_unix "$dir")/" || return 1
    QM_APP="$dir\\$(basename "$QM_EXE")"
}

qm_data_dir() { echo "$(prefix_dir documents)/$QM_DATA_SUBDIR"; }
qm_settings_file() { echo "$(qm_data_dir)/Settei.ini"; }

# write_settings TEXT : put Settei.ini in place before a start; TEXT is printf'd (\r\n for CR LF).
write_settings() {
    mkdir -p "$(qm_data_dir)" && printf "$1" >"$(qm_settings_file)"
}

# settings_value SECTION KEY : the value in Settei.ini (first match, CR stripped, case-insensitive names).
settings_value() {
    [ -f "$(qm_settings_file)" ] || return 1
    # a UTF-8 byte-order mark before the first line is not part of it
    sed '1s/^\xEF\xBB\xBF//' "$(qm_settings_file)" | tr -d '\r' | awk -v s="$1" -v k="$2" '
        /^[ \t]*\[/ { sec = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", sec); insec = (tolower(sec) == tolower(s)); next }
        insec { i = index($0, "="); if (i > 0 && tolower(substr($0, 1, i - 1)) == tolower(k)) { print substr($0, i + 1); found = 1; exit } }
        END { exit !found }'
}

# ---------------------------------------------------------------- processes

# run_app_bg NAME EXE [ARGS...] : start EXE under wine64 in the background; pids/NAME holds the PID
# of the Linux process that is the Windows program, pids/NAME.rc its exit status once it ends.
run_app_bg() {
    local name=$1 i
    shift
    rm -f "$E2E_DIR/pids/$name" "$E2E_DIR/pids/$name.rc"
    (
        _e2e_launch "$@" >"$E2E_DIR/logs/$name.out" 2>&1 &
        pid=$!
        echo $pid >"$E2E_DIR/pids/$name.tmp" && mv "$E2E_DIR/pids/$name.tmp" "$E2E_DIR/pids/$name"
        wait $pid
        status=$?
        # A run killed and started again under the same name must not hand its status to the new one.
        [ "$(cat "$E2E_DIR/pids/$name" 2>/dev/null)" = "$pid" ] || exit 0
        echo $status >"$E2E_DIR/pids/$name.rc.$pid" && mv "$E2E_DIR/pids/$name.rc.$pid" "$E2E_DIR/pids/$name.rc"
    ) &
    for i in $(seq 1 100); do
        [ -s "$E2E_DIR/pids/$name" ] && return 0
        sleep 0.02
    done
    _e2e_err "run_app_bg: no pid for $name"
    return 1
}

# _e2e_launch EXE [ARGS...] : how a program is run (here: a Windows program under the 64-bit loader).
_e2e_launch() { exec "$E2E_WINE64" "$@"; }

start_app() { run_app_bg "${1:-app}" "$QM_APP"; }

app_pid() { cat "$E2E_DIR/pids/$1" 2>/dev/null; }

# app_running NAME : true while the program started as NAME has not ended.
app_running() {
    local pid
    pid=$(app_pid "$1") || return 1
    [ -n "$pid" ] && [ ! -e "$E2E_DIR/pids/$1.rc" ] && kill -0 "$pid" 2>/dev/null
}

# wait_app_exit NAME [TIMEOUT_S] : wait for the end; prints the exit status.
wait_app_exit() {
    local t=${2:-20} i
    for i in $(seq 1 $((t * 10))); do
        if [ -s "$E2E_DIR/pids/$1.rc" ]; then cat "$E2E_DIR/pids/$1.rc"; return 0; fi
        sleep 0.1
    done
    _e2e_err "$1 (pid $(app_pid "$1")) still running after ${t}s"
    return 1
}

# kill_apps : end the programs started with run_app_bg that still run.
kill_apps() {
    local f pid
    for f in "$E2E_DIR"/pids/*; do
        [ -e "$f" ] || continue
        case "$(basename "$f")" in xvfb | openbox | trayer | *.rc | *.rc.* | *.tmp) continue ;; esac
        if [ ! -e "$f.rc" ]; then
            pid=$(cat "$f")
            [ -n "$pid" ] && kill "$pid" 2>/dev/null
        fi
        rm -f "$f" "$f.rc"
    done
    return 0
}

# ---------------------------------------------------------------- windows

# find_window_by_title TITLE : visible X windows whose name is exactly TITLE.
find_window_by_title() {
    local re
    re=$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')
    xdotool search --onlyvisible --name "^${re}\$" 2>/dev/null
}

wait_for_window() {
    local t=${2:-10} i w
    for i in $(seq 1 $((t * 10))); do
        w=$(find_window_by_title "$1" | head -1)
        if [ -n "$w" ]; then echo "$w"; return 0; fi
        sleep 0.1
    done
    _e2e_err "no window titled '$1' after ${t}s"
    return 1
}

wait_window_gone() {
    local t=${2:-10} i
    for i in $(seq 1 $((t * 10))); do
        [ -z "$(find_window_by_title "$1")" ] && return 0
        sleep 0.1
    done
    _e2e_err "window '$1' still there after ${t}s"
    return 1
}

# window_geometry WINDOW : prints "X Y W H" of an X window.
window_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
    [ -n "${X:-}" ] || return 1
    echo "$X $Y $WIDTH $HEIGHT"
}

# ---------------------------------------------------------------- tray

# tray_window : Wine's stand-alone "Wine System Tray" window (explorer.exe), when it is shown.
tray_window() { find_window_by_title 'Wine System Tray' | head -1; }

# tray_icon_centre [INDEX] : "X Y" of the centre of icon INDEX (16x16 icons in 20x20 cells, left to
# right along the bottom of the window; with Managed=N the X window includes a 3 px frame).
tray_icon_centre() {
    local idx=${1:-0} w g x y wd ht b=0
    w=$(tray_window)
    [ -n "$w" ] || { _e2e_err "no Wine System Tray window"; return 1; }
    g=$(window_geometry "$w") || return 1
    read -r x y wd ht <<<"$g"
    [ "$ht" -gt 30 ] && b=3
    echo "$((x + b + 10 + 20 * idx)) $((y + ht - b - 10))"
}

# tray_click BUTTON [INDEX] : click tray icon INDEX (0 = the first added) with BUTTON (1 left, 3 right).
tray_click() {
    local c
    c=$(tray_icon_centre "${2:-0}") || return 1
    # shellcheck disable=SC2086
    xdotool mousemove $c && sleep 0.2 && xdotool click "${1:-3}"
}

# tray_icon_present [INDEX] : true when the tray shows an icon in cell INDEX (the 16x16 cell is
# not one flat colour, or differs from the empty cell to its right).
tray_icon_present() {
    local idx=${1:-0} c x y shot colours
    [ -n "$(tray_window)" ] || return 1
    c=$(tray_icon_centre "$idx") || return 1
    read -r x y <<<"$c"
    shot=$E2E_DIR/shots/.tray.png
    import -window root -crop "16x16+$((x - 8))+$((y - 8))" +repage "$shot" 2>/dev/null || return 1
    colours=$(convert "$shot" -format '%k' info: 2>/dev/null)
    [ "${colours:-1}" -gt 1 ]
}

# _e2e_app_popups : visible unnamed override-redirect X windows of the program (menus, marker).
_e2e_app_popups() {
    local w
    for w in $(xdotool search --onlyvisible --class "^${E2E_APP_CLASS}\$" 2>/dev/null); do
        [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ] || continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$w"
    done
}

# popup_menu_window [TIMEOUT_S] : the program's open popup menu (Wine gives it the DIALOG window
# type; the marker gets NORMAL).
popup_menu_window() {
    local t=${1:-5} i w
    for i in $(seq 1 $((t * 10))); do
        for w in $(_e2e_app_popups); do
            if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG'; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
    done
    _e2e_err "no popup menu of class $E2E_APP_CLASS"
    return 1
}

menu_open() { [ -n "$(popup_menu_window 0.3 2>/dev/null)" ]; }

# tray_open_menu [BUTTON] [INDEX] [TIMEOUT_S] : click the icon, print the menu window that appeared.
tray_open_menu() {
    local before w i t=${3:-8}
    before=" $(_e2e_app_popups | tr '\n' ' ') "
    tray_click "${1:-3}" "${2:-0}" || return 1
    for i in $(seq 1 $((t * 10))); do
        for w in $(_e2e_app_popups); do
            case "$before" in *" $w "*) ;; *)
                if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG'; then
                    echo "$w"
                    return 0
                fi ;;
            esac
        done
        sleep 0.1
    done
    _e2e_err "no popup menu of $E2E_APP_CLASS appeared after the click"
    return 1
}

# menu_choose MENU_WINDOW KEY : focus the open menu and press KEY (an access key, Escape...).
menu_choose() {
    xdotool windowfocus --sync "$1" 2>/dev/null || return 1
    xdotool keydown "$2" && sleep 0.05 && xdotool keyup "$2"
}

# tray_choose KEY : open the tray menu, press an access key, then move the pointer off the tray.
tray_choose() {
    local m
    m=$(tray_open_menu 3 0) || return 1
    menu_choose "$m" "$1" || return 1
    pointer_off_tray
}

# tray_icon_gone : no icon in the tray any more (within 5 s).
tray_icon_gone() {
    local i
    for i in $(seq 1 50); do
        tray_icon_present 0 || return 0
        sleep 0.1
    done
    echo "an icon is still shown in the tray"
    return 1
}

# ---------------------------------------------------------------- keys

# activate_window WINDOW : click the middle of its Wine-drawn title bar (Managed=N ignores X focus
# changes by xdotool on titled windows). Moves the pointer.
activate_window() {
    local g x y w h
    g=$(window_geometry "$1") || return 1
    read -r x y w h <<<"$g"
    xdotool mousemove $((x + w / 2)) $((y + 10)) && sleep 0.1 && xdotool click 1 && sleep 0.2
}

# key_hold KEY [HOLD_MS] [WINDOW] : give WINDOW (default: the tray window, which keeps the pointer
# where it is) the X focus and hold KEY down HOLD_MS (default 400) so a 100 ms poll sees it down.
key_hold() {
    local key=$1 hold=${2:-400} w=${3:-$(tray_window)}
    [ -n "$w" ] || { _e2e_err "key_hold: no window to focus"; return 1; }
    xdotool windowfocus --sync "$w" 2>/dev/null || return 1
    xdotool keydown "$key" && _e2e_sleep_ms "$hold" && xdotool keyup "$key"
}

# press_key_focused KEY WINDOW [HOLD_MS] : press KEY in a titled window (box, dialog), activating
# it by a click on its title bar first.
press_key_focused() {
    local key=$1 w=$2 hold=${3:-60}
    if [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] && [ "$w" != "$(tray_window)" ]; then
        activate_window "$w" || return 1
    fi
    xdotool windowfocus --sync "$w" 2>/dev/null || return 1
    xdotool keydown "$key" && _e2e_sleep_ms "$hold" && xdotool keyup "$key"
}

# ---------------------------------------------------------------- screen

screenshot() { import -window root "$1" 2>/dev/null; }

# screenshot_pixel X Y [FILE] : "R,G,B" of one pixel, live or from FILE.
screenshot_pixel() {
    if [ -n "${3:-}" ]; then
        convert "$3" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | tail -1
    else
        import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1
    fi | sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# colour_name R,G,B : red, green, blue, black or other (the marker's fills).
colour_name() {
    case "$1" in
        255,0,0) echo red ;; 0,128,0) echo green ;; 0,0,255) echo blue ;; 0,0,0) echo black ;;
        *) echo "other($1)" ;;
    esac
}

# wait_pixel X Y R,G,B [TIMEOUT_MS] : wait until the pixel has that colour; prints the ms it took.
wait_pixel() {
    local t0 now
    t0=$(_e2e_ms)
    while :; do
        [ "$(screenshot_pixel "$1" "$2")" = "$3" ] && { echo $(($(_e2e_ms) - t0)); return 0; }
        now=$(_e2e_ms)
        [ $((now - t0)) -ge "${4:-2000}" ] && return 1
    done
}

# wait_flash_colour X Y [TIMEOUT_MS] : wait until the pixel shows red, green or blue (a flashing
# marker); says what it showed last otherwise.
wait_flash_colour() {
    local t0 c
    t0=$(_e2e_ms)
    while [ $(($(_e2e_ms) - t0)) -lt "${3:-1500}" ]; do
        c=$(colour_name "$(screenshot_pixel "$1" "$2")")
        case "$c" in red | green | blue) return 0 ;; esac
    done
    echo "pixel at $1,$2 is $c"
    return 1
}

# sample_pixel X Y DURATION_MS : sample one pixel as fast as import allows; prints "MS COLOURNAME"
# lines, MS counted from the call.
sample_pixel() {
    local t0 now
    t0=$(_e2e_ms)
    while :; do
        now=$(_e2e_ms)
        [ $((now - t0)) -ge "$3" ] && return 0
        echo "$((now - t0)) $(colour_name "$(screenshot_pixel "$1" "$2")")"
    done
}

# region_nonblack FILE [MASK_RECT...] : count of non-black pixels in FILE after painting each
# MASK_RECT ("x0,y0 x1,y1") black.
region_nonblack() {
    local file=$1 draw=() r
    shift
    for r in "$@"; do draw+=(-draw "rectangle $r"); done
    convert "$file" -fill black "${draw[@]}" -colorspace Gray -threshold 0 -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# pixel_watch_start X Y MS FILE : sample one screen pixel in the background for MS milliseconds
# (wininspect pixels: GetPixel on the screen every 5 ms, a line per change); returns once sampling
# has begun. pixel_watch_end T0 prints the changes as "MS COLOURNAME", MS counted from T0 (_e2e_ms).
pixel_watch_start() {
    local i
    E2E_WATCH_FILE=$4
    rm -f "$E2E_WATCH_FILE"
    timeout $(($3 / 1000 + 20)) "$E2E_WINE64" "$E2E_INSPECT_EXE" pixels "$1" "$2" "$3" >"$E2E_WATCH_FILE" 2>/dev/null &
    E2E_WATCH_PID=$!
    for i in $(seq 1 200); do
        [ -s "$E2E_WATCH_FILE" ] && return 0
        sleep 0.025
    done
    _e2e_err "the pixel sampler did not start"
    return 1
}

pixel_watch_end() {
    wait "$E2E_WATCH_PID"
    awk -v t0="$1" '{
        sub(/\r$/, "")
        c = $2
        if (c == "255,0,0") c = "red"; else if (c == "0,128,0") c = "green"; else if (c == "0,0,255") c = "blue"
        else if (c == "0,0,0") c = "black"; else c = "other(" c ")"
        print $1 - t0, c
    }' "$E2E_WATCH_FILE"
}

# times_on_cpu PID : how often the process's threads were put on a CPU so far (schedstat, third field).
times_on_cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $3 } END { printf "%d", n }'; }

# asleep_at_rest PID SECONDS LIMIT : the process was put on a CPU fewer than LIMIT times in SECONDS.
asleep_at_rest() {
    local a b
    a=$(times_on_cpu "$1")
    sleep "$2"
    b=$(times_on_cpu "$1")
    echo "$((b - a)) times on a CPU in $2 s"
    [ $((b - a)) -lt "$3" ]
}

# flash_ends_within SERIES MS : in a pixel_watch_end series, no sample from MS on shows a flash colour
# and one shows it ended (a sample shows the screen at or a little after its stamp; what lies below
# the marker is black on a bare display, the desktop's colour in a Wine virtual desktop).
flash_ends_within() {
    awk -v limit="$2" '$1 >= 0 { flash = $2 ~ /^(red|green|blue)$/
                   if (!flash) { if (first == "") first = $1 } else if ($1 > limit) late = late " " $2 "@" $1 }
        END { print "first sample without the flash at " (first == "" ? "never" : first " ms") (late ? "; still flashing:" late : "")
              exit !(first != "" && late == "") }' "$1"
}

# flash_starts_between SERIES FROM TO : in a pixel_watch_end series no flash colour before FROM ms
# (the state at 0 included: a sampler that writes only changes leaves it in its last line before 0),
# and the first one stamped by TO ms (a sample shows the screen at or a little after its stamp).
flash_starts_between() {
    awk -v from="$2" -v to="$3" '{ flash = $2 ~ /^(red|green|blue)$/ }
        $1 < 0 { early = flash ? $2 "@0" : ""; next }
        flash && first == "" { first = $1; if ($1 < from) early = early " " $2 "@" $1 }
        END { print "first flash colour at " (first == "" ? "never" : first " ms") (early ? "; too early:" early : "")
              exit !(first != "" && first <= to && early == "") }' "$1"
}

# ---------------------------------------------------------------- virtual desktop
# The program inside a Wine virtual desktop, where pointer motion over the whole screen reaches it as
# raw input, so that it sleeps at rest (without one it keeps polling).

desktop_window() { xdotool search --name 'Wine desktop' 2>/dev/null | head -1; }
# program_pid : the program's process in this case's prefix (other runs may share the machine).
program_pid() {
    local p
    for p in $(pgrep -x Quillmark.exe); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return 0; }
    done
    return 1
}
# start_in_desktop : the program in a 1280x800 virtual desktop over the whole display; waits for the
# desktop window and the program's process, then for its start-up to settle.
start_in_desktop() {
    local i
    run_app_bg app explorer "/desktop=quillmark,1280x800" "$QM_APP"
    for i in $(seq 1 300); do
        [ -n "$(desktop_window)" ] && program_pid >/dev/null && { sleep 3; return 0; }
        sleep 0.1
    done
    _e2e_err "no virtual desktop with the program after 30 s"
    return 1
}
desktop_tap() { xdotool windowfocus --sync "$(desktop_window)" keydown "$1" sleep 0.03 keyup "$1"; }
# move_in_steps X Y : five moves to X,Y as a mouse makes them.
move_in_steps() {
    local i
    for i in 1 2 3 4 5; do xdotool mousemove $(($1 - 100 + 20 * i)) "$2"; sleep 0.15; done
}

# ---------------------------------------------------------------- inspector

# inspect ARGS... : run wininspect.exe in the current prefix (list, dump, click, menu, rect, lnk).
inspect() {
    [ -n "${E2E_INSPECT_EXE:-}" ] || { _e2e_err "E2E_INSPECT_EXE not set"; return 1; }
    timeout 20 "$E2E_WINE64" "$E2E_INSPECT_EXE" "$@" 2>/dev/null | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

# ---------------------------------------------------------------- cases

# case_begin NAME : fresh prefix for the case, clean-up on every exit path, a timing record.
# A case file run on its own goes through run-all.sh so that the display and template exist.
case_begin() {
    if [ -z "${E2E_DIR:-}" ]; then exec bash "$E2E_LIB_DIR/run-all.sh" "$(basename "$0")"; fi
    E2E_CASE=$1
    E2E_CASE_PASSED=0
    E2E_CASE_FAILED=0
    E2E_CASE_T0=$(_e2e_ms)
    new_prefix "$E2E_CASE" || { fail "prefix for $E2E_CASE"; exit 1; }
    trap 'case_cleanup' EXIT
    trap 'exit 143' TERM INT
    mkdir -p "$E2E_DIR/shots/$E2E_CASE"
    E2E_SHOTS=$E2E_DIR/shots/$E2E_CASE
    xdotool mousemove 640 400 2>/dev/null
    return 0
}

case_cleanup() {
    kill_apps
    remove_prefix
    echo "TIME $E2E_CASE $(($(_e2e_ms) - E2E_CASE_T0)) ms"
}

# case_end : the case's exit status (non-zero when any check failed).
case_end() {
    [ "$E2E_CASE_FAILED" -eq 0 ]
}

pass() {
    E2E_CASE_PASSED=$((E2E_CASE_PASSED + 1))
    echo "PASS: $E2E_CASE: $1"
}

# fail DESCRIPTION [DETAIL...] : a failed check, with what was seen.
fail() {
    E2E_CASE_FAILED=$((E2E_CASE_FAILED + 1))
    echo "FAIL: $E2E_CASE: $1"
    shift
    local d
    for d in "$@"; do printf '      %s\n' "$d"; done
}

# check DESCRIPTION COMMAND... : PASS when COMMAND succeeds, else FAIL with its output. COMMAND runs
# in this shell, so the variables it sets stay set.
check() {
    local desc=$1 out=$E2E_DIR/logs/.check.$$ status
    shift
    "$@" >"$out" 2>&1
    status=$?
    if [ "$status" -eq 0 ]; then pass "$desc"; else fail "$desc" "$(cat "$out" 2>/dev/null | head -40)"; fi
    [ -s "$out" ] && [ "$status" -eq 0 ] && sed 's/^/      /' "$out"
    rm -f "$out"
    return "$status"
}

# require DESCRIPTION COMMAND... : like check, but ends the case when it fails (the checks after it
# would only repeat the same failure).
require() {
    check "$@" && return 0
    echo "SKIP: $E2E_CASE: the remaining checks of this case (they need the one above)"
    exit 1
}

# start_and_wait_tray [NAME] : start the program and wait until its tray icon shows. A Wine session
# that starts puts the pointer at the screen's centre: place the pointer after this, not before.
start_and_wait_tray() {
    local name=${1:-app} i
    start_app "$name" || return 1
    for i in $(seq 1 300); do
        if [ -n "$(tray_window)" ] && tray_icon_present 0; then return 0; fi
        app_running "$name" || { _e2e_err "$name ended early with status $(cat "$E2E_DIR/pids/$name.rc" 2>/dev/null)"; return 1; }
        sleep 0.1
    done
    _e2e_err "no tray icon 30 s after the start"
    return 1
}

# unescape_text : turn wininspect's \\ \" \r \n \t escapes back into the characters (stdin to stdout).
unescape_text() {
    awk '{
        out = ""
        for (i = 1; i <= length($0); i++) {
            ch = substr($0, i, 1)
            if (ch == "\\" && i < length($0)) {
                nx = substr($0, ++i, 1)
                if (nx == "r") ch = "\r"; else if (nx == "n") ch = "\n"; else if (nx == "t") ch = "\t"; else ch = nx
            }
            out = out ch
        }
        print out
    }'
}

# link_field LINK_WINPATH target|workdir|arguments|description : one field of a shell link, unescaped.
link_field() {
    inspect lnk "$1" | sed -n "s/^$2 \"\(.*\)\"\$/\1/p" | unescape_text
}

# menu_items : the open popup menu's items as "INDEX "TEXT" checked=N" or "INDEX separator" lines.
menu_items() {
    local out
    out=$(inspect menu) || { echo "$out" >&2; return 1; }
    printf '%s\n' "$out" | sed -n '2,$p' | sed 's/ enabled=.*$//'
}

# menu_caption INDEX : the text of item INDEX of the tray menu (opened and closed again).
menu_caption() {
    local m text
    m=$(tray_open_menu 3 0) || return 1
    text=$(menu_items | awk -v i="$1" '$1 == i { sub(/^[0-9]+ "/, ""); sub(/" checked=.*$/, ""); print }')
    menu_choose "$m" Escape
    sleep 0.3
    pointer_off_tray >/dev/null
    printf '%s\n' "$text"
}

# menu_item_checked INDEX : 1 or 0, the check mark of item INDEX of the open popup menu.
menu_item_checked() {
    menu_items | awk -v i="$1" '$1 == i { if (match($0, /checked=[01]/)) print substr($0, RSTART + 8, 1) }'
}

# wait_settings SECTION KEY VALUE [TIMEOUT_S] : wait until Settei.ini holds KEY=VALUE in SECTION.
wait_settings() {
    local i v
    for i in $(seq 1 $((${4:-5} * 10))); do
        v=$(settings_value "$1" "$2" 2>/dev/null) && [ "$v" = "$3" ] && return 0
        sleep 0.1
    done
    _e2e_err "Settei.ini: [$1] $2 is '${v:-}' (wanted '$3'); file: $(tr -d '\r' <"$(qm_settings_file)" 2>/dev/null | tr '\n' '|')"
    return 1
}

# dump_static_texts TITLE : the texts of the static controls of window TITLE, escapes turned into line breaks.
dump_static_texts() {
    inspect dump "$1" | awk '$2 == "Static"' |
        sed -n 's/^[^"]*"\(.*\)" -\{0,1\}[0-9]*,-\{0,1\}[0-9]* [0-9]*x[0-9]*.*$/\1/p' |
        sed 's/\\r\\n/\n/g; s/\\r/\n/g; s/\\n/\n/g'
}

# ---------------------------------------------------------------- message boxes

# pointer_off_tray : move the pointer away from the tray and wait until the icon's tip has gone (the
# tip is a window titled クイルマーク too).
pointer_off_tray() {
    local i
    xdotool mousemove 900 700
    for i in $(seq 1 30); do
        inspect list | grep ' tooltips_class32 ' | grep -qF "\"$QM_TITLE\"" || return 0
        sleep 0.1
    done
    echo "the tray icon's tip is still shown"
    return 1
}

# wait_box TITLE [TIMEOUT_S] : the X window of the visible message box (#32770) titled TITLE; the
# title alone could also find the tray icon's tip.
wait_box() {
    local t=${2:-5} t0 rect want w
    t0=$(_e2e_ms)
    while [ $(($(_e2e_ms) - t0)) -lt $((t * 1000)) ]; do
        rect=$(inspect list | awk -v q="\"$1\"" '$4 == "#32770" && $5 == q { print $6, $7; exit }')
        if [ -n "$rect" ]; then
            want=$(printf '%s' "$rect" | tr ',x' '  ')
            for w in $(find_window_by_title "$1"); do
                [ "$(window_geometry "$w")" = "$want" ] && { echo "$w"; return 0; }
            done
        fi
        sleep 0.1
    done
    _e2e_err "no message box titled '$1' after ${t}s"
    return 1
}

# wait_box_gone TITLE [TIMEOUT_S] : no visible message box titled TITLE any more.
wait_box_gone() {
    local t=${2:-5} t0
    t0=$(_e2e_ms)
    while [ $(($(_e2e_ms) - t0)) -lt $((t * 1000)) ]; do
        inspect list | awk -v q="\"$1\"" '$4 == "#32770" && $5 == q { f = 1 } END { exit !f }' || return 0
        sleep 0.1
    done
    echo "a message box titled $1 is still shown"
    return 1
}

# count_colour PNG COLOUR X Y W H : how many pixels of that rectangle have exactly that colour.
count_colour() {
    convert "$1" -crop "${5}x${6}+${3}+${4}" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
        -colorspace Gray -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# yellow_label_at X Y : the distance label's yellow shows in the 40x14 area at X,Y of the screen.
yellow_label_at() {
    local shot=$E2E_SHOTS/label-$1-$2.png n
    sleep 0.5
    screenshot "$shot"
    n=$(count_colour "$shot" 'rgb(255,255,0)' "$1" "$2" 40 14)
    echo "$n yellow pixels at $1,$2"
    [ "${n:-0}" -gt 20 ]
}
