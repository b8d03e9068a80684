# Helpers for the end-to-end cases of the Linux edition on a Plasma Wayland session: KWin runs nested
# in Xvfb (QPainter compositing, no GPU) with its own session bus and Xwayland, and the program runs
# as on a Plasma login. Self-contained (bash, Xvfb, xdotool, xwd, ImageMagick, dbus-daemon, qdbus), so
# that the same cases run on this machine's KWin and inside the Debian 13 root.
#
# Environment: KW_BIN the folder of a kwin_wayland without file capabilities, KW_WORK a work folder,
# QM_APP the program, KW_DISPLAY the first X display number to try, QDBUS the qdbus to use,
# QM_WAYLAND_WINDOW a plain Wayland window that prints the keys it gets (tests/e2e/wayland/click_target.cpp).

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
        echo $! >"$KW_WORK/$name.pid"
        wait $!
        echo $? >"$KW_WORK/$name.rc"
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

# Input on the Xvfb display reaches KWin as its pointer and keyboard.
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
