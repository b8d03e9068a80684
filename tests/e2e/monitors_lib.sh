# shellcheck shell=bash
# Several monitors for an end-to-end case, in either edition: sourced by a case after its lib.sh.
# Xvfb keeps a single RandR monitor, so such a case gets its own TigerVNC X server: a VNC client's
# SetDesktopSize message (monitor_layout.py) gives it one RandR output per monitor, VNC-0, VNC-1...,
# and xrandr picks the primary one. Wine and Qt both take their monitors from RandR; Wine puts the
# primary monitor's corner at (0, 0), so a monitor left of or above it has negative coordinates there.
#
# Monitors are written WxH+X+Y in X screen coordinates (never negative), the primary with a trailing
# '*' (quote it). Pointer moves, screenshots and X window geometry all use X screen coordinates.
#
#   start_monitors_display MONITOR...   after case_begin: the case's own display, exported as DISPLAY
#   set_monitors MONITOR...             a new layout while everything runs (xrandr_monitors: by xrandr)
#   rest_and_flash PX PY MX MY          the pointer rests at PX,PY: the flashing 50x50 marker at MX,MY
#   rest_and_circle PX PY FLIP          the same for the distance circle
#   monitor_walk                        the walk that both editions' cases run

E2E_MONITORS_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# start_monitors_display MONITOR... : a TigerVNC X server on the first free display from :60 with
# these monitors; the edition's desktop (start_desktop, where it has one) on it. Everything started
# here ends with the case.
start_monitors_display() {
    local dir=$E2E_DIR/monitors/$E2E_CASE n=60 i
    mkdir -p "$dir" || return 1
    E2E_MONITORS_DIR=$dir
    trap 'case_cleanup; stop_monitors_display' EXIT
    for _ in 1 2 3 4 5; do
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        rm -f "$dir/rfb.sock"
        Xtigervnc ":$n" -geometry 1024x768 -depth 24 -SecurityTypes None -rfbport -1 \
            -rfbunixpath "$dir/rfb.sock" -AcceptSetDesktopSize=1 -nolisten tcp \
            >"$E2E_DIR/logs/$E2E_CASE-vnc.log" 2>&1 &
        echo $! >"$dir/vnc"
        for i in $(seq 1 100); do
            kill -0 "$(cat "$dir/vnc")" 2>/dev/null || break   # the display was taken meanwhile
            if [ -S "$dir/rfb.sock" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$n"
                set_monitors "$@" || return 1
                if declare -F start_desktop >/dev/null; then start_desktop "$dir" || return 1; fi
                return 0
            fi
            sleep 0.1
        done
        kill "$(cat "$dir/vnc")" 2>/dev/null
        n=$((n + 1))
    done
    _e2e_err "Xtigervnc did not start (see $E2E_DIR/logs/$E2E_CASE-vnc.log)"
    return 1
}

# stop_monitors_display : end the case's display and what runs on it.
stop_monitors_display() {
    local f
    [ -n "${E2E_MONITORS_DIR:-}" ] || return 0
    for f in trayer openbox vnc; do
        [ -f "$E2E_MONITORS_DIR/$f" ] && kill "$(cat "$E2E_MONITORS_DIR/$f")" 2>/dev/null
        rm -f "$E2E_MONITORS_DIR/$f"
    done
    return 0
}

# set_monitors MONITOR... : lay the monitors out (VNC-0 the first, VNC-1 the second...) and make the
# marked one primary; returns once RandR reports exactly that layout.
set_monitors() {
    local m screens=() primary=-1 i=0
    for m in "$@"; do
        case "$m" in *'*') primary=$i ;; esac
        screens+=("${m%'*'}")
        i=$((i + 1))
    done
    /usr/bin/python3 "$E2E_MONITORS_LIB_DIR/monitor_layout.py" "$E2E_MONITORS_DIR/rfb.sock" "${screens[@]}" ||
        return 1
    [ "$primary" -lt 0 ] || xrandr --output "VNC-$primary" --primary || return 1
    wait_for_monitors "$@"
}

# xrandr_monitors "XRANDR ARGUMENTS" MONITOR... : change the layout with xrandr, as a desktop's display
# settings do; returns once RandR reports the MONITORs.
xrandr_monitors() {
    # shellcheck disable=SC2086
    xrandr $1 || return 1
    shift
    wait_for_monitors "$@"
}

# wait_for_monitors MONITOR... : within 5 s RandR reports these monitors as VNC-0, VNC-1... and the
# marked one as primary. E2E_MONITORS holds the layout afterwards.
wait_for_monitors() {
    local want got i=0 m
    want=$(for m in "$@"; do echo "VNC-$i $m"; i=$((i + 1)); done | sort)
    for _ in $(seq 1 50); do
        got=$(_e2e_randr_monitors)
        [ "$got" = "$want" ] && { E2E_MONITORS=("$@"); return 0; }
        sleep 0.1
    done
    _e2e_err "RandR shows '$(printf '%s' "$got" | tr '\n' ' ')', wanted '$(printf '%s' "$want" | tr '\n' ' ')'"
    return 1
}

# _e2e_randr_monitors : the active monitors as "NAME WxH+X+Y[*]" lines, sorted.
_e2e_randr_monitors() {
    xrandr --listactivemonitors 2>/dev/null | awk 'NR > 1 {
        name = $2; sub(/^\+/, "", name); star = ""
        if (name ~ /^\*/) { star = "*"; sub(/^\*/, "", name) }
        g = $3; gsub(/\/[0-9]+/, "", g)
        print name, g star }' | sort
}

# monitor_fields MONITOR : "W H X Y P" of WxH+X+Y[*], P 1 for the primary.
monitor_fields() {
    local p=0 m=$1
    case "$m" in *'*') p=1 m=${m%'*'} ;; esac
    echo "${m//[x+]/ } $p"
}

# primary_origin : "X Y", the primary monitor's corner in X screen coordinates (Windows' 0,0 there).
primary_origin() {
    local m w h x y p
    for m in "${E2E_MONITORS[@]}"; do
        read -r w h x y p <<<"$(monitor_fields "$m")"
        [ "$p" = 1 ] && { echo "$x $y"; return 0; }
    done
    echo "0 0"
}

# grab_around X Y SIDE FILE : a screenshot of the square of SIDE + 80 around the SIDE square at X,Y
# (what lies 40 pixels around a marker there), kept on the screen; prints the part's corner "X Y".
grab_around() {
    local x=$(($1 - 40)) y=$(($2 - 40)) side=$(($3 + 80))
    [ "$x" -lt 0 ] && x=0
    [ "$y" -lt 0 ] && y=0
    import -window root -crop "${side}x${side}+${x}+${y}" +repage "$4" 2>/dev/null || return 1
    echo "$x $y"
}

# screen_colours FILE OX OY [RECT...] : for each of the marker's colours (red, green, blue) and the
# label's yellow, a line "NAME N W H X Y": how many pixels of exactly that colour the screenshot part
# FILE (its corner at OX,OY of the screen) holds and their bounding box on the screen, leaving out
# each RECT ("x0,y0 x1,y1" on the screen). One convert for all four: on a loaded machine every process
# start counts.
screen_colours() {
    local file=$1 ox=$2 oy=$3 mask=() parts=() r x0 y0 x1 y1 name colour
    shift 3
    for r in "$@"; do
        read -r x0 y0 x1 y1 <<<"${r//,/ }"
        mask+=(-draw "rectangle $((x0 - ox)),$((y0 - oy)) $((x1 - ox)),$((y1 - oy))")
    done
    for colour in red:255,0,0 green:0,128,0 blue:0,0,255 yellow:255,255,0; do
        name=${colour%%:*}
        colour="rgb(${colour#*:})"
        parts+=(\( +clone -fill black +opaque "$colour" -fill white -opaque "$colour"
            -format "$name %[fx:round(mean*w*h)] %@\n" -write info: +delete \))
    done
    convert "$file" -fill black "${mask[@]}" "${parts[@]}" null: 2>/dev/null | awk -v ox="$ox" -v oy="$oy" '{
        split($3, b, /[x+]/)
        if ($2 == 0) print $1, 0, 0, 0, 0, 0; else print $1, $2, b[1], b[2], b[3] + ox, b[4] + oy }'
}

# flash_disc_in COLOURS X Y SIDE [HOLE] : COLOURS (screen_colours lines) show exactly one flash
# colour, and it forms a disc inscribed in the SIDE square at X,Y: its bounding box lies in that
# square and misses at most two of its rows and two of its columns (the window systems round the
# ellipse's edge differently), and it covers a disc's share of the square, HOLE pixels (a part left
# out) taken away.
flash_disc_in() {
    local x=$2 y=$3 side=$4 hole=${5:-0} flashes name n w h bx by
    flashes=$(printf '%s\n' "$1" | awk '$1 != "yellow" && $2 > 0')
    [ "$(printf '%s\n' "$flashes" | grep -c .)" = 1 ] || { echo "flash colours on the screen: $(printf '%s' "$flashes" | tr '\n' ';')"; return 1; }
    read -r name n w h bx by <<<"$flashes"
    [ "$bx" -ge "$x" ] && [ "$by" -ge "$y" ] && [ $((bx + w)) -le $((x + side)) ] && [ $((by + h)) -le $((y + side)) ] &&
        [ "$w" -ge $((side - 2)) ] && [ "$h" -ge $((side - 2)) ] ||
        { echo "$name ${w}x${h} at $bx,$by, wanted ${side}x${side} at $x,$y"; return 1; }
    # a disc fills pi/4 (0.785) of its square
    awk -v n=$((n + hole)) -v s="$side" 'BEGIN { exit !(n >= 0.72 * s * s && n <= 0.85 * s * s) }' ||
        { echo "$name ${w}x${h} at $bx,$by: $n pixels, not a disc's share of the square"; return 1; }
    echo "$name disc ${w}x${h} at $bx,$by"
}

# rest_and_flash PX PY MX MY : the pointer rests at PX,PY; the 50x50 marker flashes as a disc at
# MX,MY (nothing else flashes within 40 pixels of it), and its window is there (marker_window_is, the
# edition's own check).
rest_and_flash() {
    local px=$1 py=$2 mx=$3 my=$4 shot=$E2E_DIR/logs/.monitors-part.png t0 corner out
    xdotool mousemove "$px" "$py"
    t0=$(_e2e_ms)
    while :; do
        corner=$(grab_around "$mx" "$my" 50 "$shot") &&
            out=$(flash_disc_in "$(screen_colours "$shot" $corner)" "$mx" "$my" 50) && break
        [ $(($(_e2e_ms) - t0)) -lt 10000 ] || { echo "pointer $px,$py, after 10 s: $out"; return 1; }
    done
    echo "pointer $px,$py: $out, $(($(_e2e_ms) - t0)) ms after the move"
    marker_window_is "$mx" "$my" 50
}

# rest_and_circle PX PY FLIP : with measuring on, the pointer rests at PX,PY; the marker is the circle
# of side S = label width + 50, flipped left of the pointer ("x" in FLIP) and above it ("y"), or at
# pointer + 10; the yellow label sits at (10,30) inside it, the disc flashes around it.
rest_and_circle() {
    local px=$1 py=$2 flip=$3 shot=$E2E_DIR/logs/.monitors-part.png t0 corner colours label prev="" out=""
    local lw lh lx ly side mx my
    xdotool mousemove "$px" "$py"
    t0=$(_e2e_ms)
    while :; do
        # the circle's side stays under 110 while the total has fewer than 8 digits
        corner=$(grab_around $((px - 110)) $((py - 110)) 220 "$shot") || return 1
        colours=$(screen_colours "$shot" $corner)
        label=$(printf '%s\n' "$colours" | awk '$1 == "yellow" && $2 > 0 { print $3, $4, $5, $6 }')
        # the label's width settles once the pointer rests
        if [ -n "$label" ] && [ "$label" = "$prev" ]; then
            read -r lw lh lx ly <<<"$label"
            side=$((lw + 50))
            case "$flip" in *x*) mx=$((px - side + 10)) ;; *) mx=$((px + 10)) ;; esac
            case "$flip" in *y*) my=$((py - side + 10)) ;; *) my=$((py + 10)) ;; esac
            out="label ${lw}x${lh} at $lx,$ly, wanted at $((mx + 10)),$((my + 30)) (circle $side at $mx,$my)"
            if [ "$lx" = $((mx + 10)) ] && [ "$ly" = $((my + 30)) ]; then
                # the label's blue digits are not the flash's blue: leave the label out
                out="label ${lw}x${lh} at $lx,$ly, $(flash_disc_in "$(screen_colours "$shot" $corner \
                    "$lx,$ly $((lx + lw - 1)),$((ly + lh - 1))")" "$mx" "$my" "$side" $((lw * lh)))" &&
                    break
            fi
        fi
        prev=$label
        [ $(($(_e2e_ms) - t0)) -lt 10000 ] || { echo "pointer $px,$py, after 10 s: ${out:-no steady label}"; return 1; }
    done
    echo "pointer $px,$py: $out, $(($(_e2e_ms) - t0)) ms after the move"
    marker_window_is "$mx" "$my" "$side"
}

_layout_seen() { ! declare -F layout_seen >/dev/null || check "$1" layout_seen; }

# monitor_walk : the program runs with Time=0 on a display from start_monitors_display with the
# layout A below; the flashing marker and the distance circle are checked on each monitor's edges
# through four more layouts, each set while the program runs. Needs the edition's marker_window_is;
# calls its layout_seen after each layout, where it has one.
monitor_walk() {
    # A: primary left, a smaller monitor right of it, tops aligned.
    _layout_seen "A: the system reports the layout"
    check "A, primary left: near the primary's right edge (not the desktop's) the marker flips left" \
        rest_and_flash 1010 300 970 310
    check "A: near the bottom of the right monitor (600 high, the primary 768) the marker flips up" \
        rest_and_flash 1500 590 1510 550
    screenshot "$E2E_SHOTS/A-primary-left.png"

    # B: primary right, the smaller monitor left of it (negative coordinates for Windows programs).
    require "B set while the program runs: primary right, the smaller monitor left, bottoms aligned" \
        set_monitors "800x600+0+168" "1024x768+800+0*"
    _layout_seen "B: the system reports the new layout"
    check "B: the same point as before now lies at the primary's left edge: no flip" \
        rest_and_flash 1010 300 1020 310
    check "B: near the left monitor's right edge (left of the primary's corner) the marker flips left" \
        rest_and_flash 790 400 750 410
    screenshot "$E2E_SHOTS/B-primary-right.png"

    # B': xrandr makes the left monitor primary (the other one is then above the primary's top).
    require "B' by xrandr: the left monitor becomes the primary" \
        xrandr_monitors "--output VNC-0 --primary" "800x600+0+168*" "1024x768+800+0"
    _layout_seen "B': the system reports the new primary"
    check "B': near the other monitor's bottom, right of the new primary's edge: flipped up, not left" \
        rest_and_flash 1000 755 1010 715

    # C: one above the other, the primary below.
    require "C set while the program runs: a smaller monitor above the primary" \
        set_monitors "800x600+112+0" "1024x768+0+600*"
    _layout_seen "C: the system reports the new layout"
    check "C: near the bottom of the monitor above (where the primary begins) the marker flips up" \
        rest_and_flash 500 590 510 550
    check "C: near the right edge of the monitor above the marker flips left" rest_and_flash 900 100 860 110
    check "C: on the primary below, near its bottom, the marker flips up" rest_and_flash 300 1350 310 1310
    screenshot "$E2E_SHOTS/C-stacked.png"

    # The distance circle: F3 switches measuring on.
    xdotool mousemove 400 900
    sleep 0.3
    key_hold F3 400
    check "C, measuring on: at the bottom of the monitor above, the circle flips up" rest_and_circle 500 590 y
    screenshot "$E2E_SHOTS/C-circle-bottom.png"
    check "C, measuring on: at the right edge of the monitor above, the circle flips left" \
        rest_and_circle 900 100 x
    check "C, measuring on: at the primary's bottom right corner, the circle flips up and left" \
        rest_and_circle 1000 1340 xy

    # D: the primary monitor, which holds the circle, is switched off; the other one becomes primary.
    require "D by xrandr: the primary is switched off, the monitor that was above is the only one" \
        xrandr_monitors "--output VNC-1 --off --output VNC-0 --primary" "800x600+0+0*"
    _layout_seen "D: the system reports the single monitor"
    check "D: near the bottom of the only monitor, the circle flips up" rest_and_circle 300 590 y
    screenshot "$E2E_SHOTS/D-single.png"
}
