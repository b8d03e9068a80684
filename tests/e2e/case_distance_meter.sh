#!/usr/bin/env bash
# The distance meter: F3 switches measuring on and stores it; the pointer's travel is summed; while the
# pointer rests the marker becomes a circle (side: label width + 50) at pointer + 10 with the total in a
# yellow box at (10,30); Esc resets the total; F4 switches measuring off; a start with measuring stored
# on shows "0" beside the pointer at once.
. "$(dirname "$0")/lib.sh"
case_begin distance_meter
require "program copied into the prefix" install_app

YELLOW='rgb(255,255,0)'
BLUE='rgb(0,0,255)'

# next_shot : a new full screenshot (a work file, replaced by the next one); sets SHOT to its file.
next_shot() {
    SHOT=$E2E_DIR/logs/.distance-meter-shot.png
    screenshot "$SHOT"
}

# around_pointer PX PY : "X Y W H" of the 300x300 search square centred on the pointer, kept on the screen.
around_pointer() {
    local x=$(($1 - 150)) y=$(($2 - 150))
    [ "$x" -lt 0 ] && x=0
    [ "$y" -lt 0 ] && y=0
    [ $((x + 300)) -gt 1280 ] && x=980
    [ $((y + 300)) -gt 800 ] && y=500
    echo "$x $y 300 300"
}

# colour_box FILE COLOUR X Y W H : "BW BH BX BY N", the bounding box (screen coordinates) and count of
# the pixels of exactly COLOUR inside the rectangle; "0 0 0 0 0" when there is none.
colour_box() {
    local file=$1 colour=$2 x=$3 y=$4 w=$5 h=$6 mask n bb
    mask=$E2E_DIR/logs/.mask.$$.png
    convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -fill black +opaque "$colour" \
        -fill white -opaque "$colour" -colorspace Gray "$mask" 2>/dev/null || return 1
    n=$(convert "$mask" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
    if [ "${n:-0}" -eq 0 ]; then
        rm -f "$mask"
        echo "0 0 0 0 0"
        return 0
    fi
    bb=$(convert "$mask" -format '%@' info: 2>/dev/null)
    rm -f "$mask"
    # WxH+X+Y
    echo "$bb $n" | sed 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4 \5/' |
        awk -v ox="$x" -v oy="$y" '{ print $1, $2, $3 + ox, $4 + oy, $5 }'
}

# yellow_label PX PY [FILE] : the label's yellow box near the pointer as "BW BH BX BY N" (from FILE or a
# new screenshot).
yellow_label() {
    local file=${3:-} r
    if [ -z "$file" ]; then next_shot; file=$SHOT; fi
    r=$(around_pointer "$1" "$2")
    # shellcheck disable=SC2086
    colour_box "$file" "$YELLOW" $r
}

# wait_label PX PY [TIMEOUT_MS] : wait until two screenshots in a row show the same yellow box near the
# pointer; sets LBL_W LBL_H LBL_X LBL_Y and LBL_SHOT (the last screenshot).
wait_label() {
    local t0 prev="" cur
    t0=$(_e2e_ms)
    while :; do
        next_shot
        cur=$(yellow_label "$1" "$2" "$SHOT")
        if [ -n "$cur" ] && [ "${cur%% *}" != 0 ] && [ "$cur" = "$prev" ]; then
            read -r LBL_W LBL_H LBL_X LBL_Y _ <<<"$cur"
            LBL_SHOT=$SHOT
            return 0
        fi
        prev=$cur
        [ $(($(_e2e_ms) - t0)) -ge "${3:-3000}" ] && break
        sleep 0.15
    done
    echo "no steady yellow box near the pointer ($1,$2) within ${3:-3000} ms; last: ${cur:-none} ($SHOT)"
    return 1
}

# label_beside_pointer PX PY [WANT_W] : a steady yellow box, WANT_W wide (empty: any), at window + (10,30)
# where the window is at pointer + 10, with blue text inside it. Failures are told on one line.
label_beside_pointer() {
    local px=$1 py=$2 want_w=${3:-} blue seen p c
    wait_label "$px" "$py" || return 1
    seen="yellow box ${LBL_W}x${LBL_H} at $LBL_X,$LBL_Y (pointer $px,$py)"
    [ "$LBL_X" = $((px + 20)) ] && [ "$LBL_Y" = $((py + 40)) ] ||
        { echo "$seen: not at pointer + (20,40) = $((px + 20)),$((py + 40))"; return 1; }
    [ -z "$want_w" ] || [ "$LBL_W" = "$want_w" ] || { echo "$seen: $LBL_W wide, wanted $want_w"; return 1; }
    [ "$LBL_H" -ge 10 ] && [ "$LBL_H" -le 20 ] || { echo "$seen: $LBL_H high for 12 px text"; return 1; }
    for p in "$LBL_X $LBL_Y" "$LBL_X $((LBL_Y + LBL_H - 1))" "$((LBL_X + LBL_W - 1)) $((LBL_Y + LBL_H - 1))"; do
        # shellcheck disable=SC2086
        c=$(screenshot_pixel $p "$LBL_SHOT")
        [ "$c" = 255,255,0 ] || { echo "$seen: pixel $p (a corner of the label) is $c"; return 1; }
    done
    blue=$(colour_box "$LBL_SHOT" "$BLUE" "$LBL_X" "$LBL_Y" "$LBL_W" "$LBL_H" | awk '{ print $5 }')
    [ "${blue:-0}" -ge 5 ] || { echo "$seen: ${blue:-no} pure blue text pixels inside"; return 1; }
    echo "$seen, $blue blue text pixels inside"
}

# marker_rect : "X Y W H" of the program's layered popup window (wininspect list).
marker_rect() {
    inspect list | awk -v exe="$E2E_APP_CLASS" 'tolower($3) == tolower(exe) && / layered/ && / popup/' |
        sed -n 's/.* \(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\) style=.*/\1 \2 \3 \4/p' | head -1
}

# marker_window_is X Y SIDE : the layered popup is SIDE x SIDE at X,Y, and so is an override-redirect
# X window of the program's class.
marker_window_is() {
    local want="$1 $2 $3 $3" got w g found=""
    got=$(marker_rect)
    [ "$got" = "$want" ] || { echo "layered popup at '$got', wanted '$want'; $(inspect list | grep -i "$E2E_APP_CLASS" | tr '\n' '|')"; return 1; }
    for w in $(xdotool search --onlyvisible --class "^${E2E_APP_CLASS}\$" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        g=$(window_geometry "$w") || continue
        [ "$g" = "$want" ] && found=$w
    done
    [ -n "$found" ] || { echo "no override-redirect X window of class $E2E_APP_CLASS at $want"; return 1; }
    echo "marker ${3}x${3} at $1,$2 (X window $found)"
}

# crop_box FILE X Y W H OUT : cut a rectangle out of a screenshot.
crop_box() { convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6" 2>/dev/null; }

# save_pointer_crop NAME PX PY : the last screenshot, whole and as a 4x enlarged 160x120 crop from
# pointer - 20, into the case's screenshots.
save_pointer_crop() {
    local x=$(($2 - 20)) y=$(($3 - 20))
    [ "$x" -lt 0 ] && x=0
    [ "$y" -lt 0 ] && y=0
    [ $((x + 160)) -gt 1280 ] && x=1120
    [ $((y + 120)) -gt 800 ] && y=680
    cp "$SHOT" "$E2E_SHOTS/$1-screen.png"
    convert "$SHOT" -crop "160x120+${x}+${y}" +repage -scale 400% "$E2E_SHOTS/$1.png" 2>/dev/null
}

# rest_at X Y : move the pointer there and keep it still for three polls and more.
rest_at() { xdotool mousemove "$1" "$2" && sleep 0.4; }

# ------------------------------------------------------------------ switching on with F3

require "starts with default settings and shows its tray icon" start_and_wait_tray app
rest_at 300 300
sleep 0.3
next_shot
no_label_before() {
    local y
    y=$(yellow_label 300 300 "$SHOT")
    [ "${y%% *}" = 0 ] || { echo "yellow near the pointer before F3: $y"; return 1; }
}
check "measuring is off by default: no yellow box beside the resting pointer" no_label_before

key_hold F3 400
check "F3 held: Settei.ini has [UseMoveLength] Enable=1" wait_settings UseMoveLength Enable 1 5
check "F3 held: the resting pointer gets the label at window (10,30), the window at pointer + 10" \
    label_beside_pointer 300 300
W_ZERO=$LBL_W
save_pointer_crop zero-after-f3 300 300
check "label \"0\": the marker is a ${W_ZERO}+50 square window at pointer + 10" \
    marker_window_is 310 310 $((W_ZERO + 50))

# ------------------------------------------------------------------ known steps: 5 + 500

rest_at 303 304
xdotool mousemove 603 704
sleep 0.5
check "after (300,300) -> (303,304) -> (603,704) the label shows beside the resting pointer" \
    label_beside_pointer 603 704
W_505=$LBL_W
BOX_505=$E2E_DIR/logs/box-505.png
crop_box "$LBL_SHOT" "$LBL_X" "$LBL_Y" "$LBL_W" "$LBL_H" "$BOX_505"
save_pointer_crop total-505 603 704
check "the three-digit total is three times as wide as \"0\" ($W_505 = 3 x $W_ZERO)" [ "$W_505" = $((3 * W_ZERO)) ]
check "the marker is a (label width + 50) square at pointer + 10: $((W_505 + 50)) at 613,714" \
    marker_window_is 613 714 $((W_505 + 50))

# ------------------------------------------------------------------ Esc resets

key_hold Escape 400
sleep 0.2
check "Esc held while resting: the yellow box shrinks back to the width of \"0\"" label_beside_pointer 603 704 "$W_ZERO"
BOX_0=$E2E_DIR/logs/box-0.png
crop_box "$LBL_SHOT" "$LBL_X" "$LBL_Y" "$LBL_W" "$LBL_H" "$BOX_0"
save_pointer_crop after-esc 603 704
check "after Esc the marker is a $((W_ZERO + 50)) square at 613,714 again" marker_window_is 613 714 $((W_ZERO + 50))

# One step of (3,4) after the reset: "5".
rest_at 606 708
check "a (3,4) step after the reset: a one-digit total beside the pointer" label_beside_pointer 606 708 "$W_ZERO"
BOX_5=$E2E_DIR/logs/box-5.png
crop_box "$LBL_SHOT" "$LBL_X" "$LBL_Y" "$LBL_W" "$LBL_H" "$BOX_5"
save_pointer_crop total-5 606 708
reads_505() {
    # the "505" box is the "5" box, the "0" box and the "5" box side by side, pixel for pixel
    local want=$E2E_DIR/logs/box-5-0-5.png diff
    convert "$BOX_5" "$BOX_0" "$BOX_5" +append "$want" || return 1
    [ "$(identify -format '%wx%h' "$want")" = "$(identify -format '%wx%h' "$BOX_505")" ] ||
        { echo "sizes differ: $(identify -format '%wx%h' "$want") vs $(identify -format '%wx%h' "$BOX_505")"; return 1; }
    diff=$(compare -metric AE "$want" "$BOX_505" null: 2>&1)
    [ "$diff" = 0 ] || { echo "$diff pixels differ between \"5\"+\"0\"+\"5\" and the first total"; return 1; }
    echo "the first total is drawn exactly as \"5\" \"0\" \"5\""
}
check "the first total read 505 (its glyphs are those of the later \"5\" and \"0\")" reads_505
reads_not_same() {
    [ "$(compare -metric AE "$BOX_0" "$BOX_5" null: 2>&1)" != 0 ] || { echo "\"0\" and \"5\" look the same"; return 1; }
}
check "\"0\" and \"5\" are drawn differently (the glyph check means something)" reads_not_same

# ------------------------------------------------------------------ the circle (made visible by a flash)

key_hold F2 300
circle() {
    # the flash fills the window: its coloured part is a disc of the window's side, corners see through
    local side=$((W_ZERO + 50)) x=616 y=718 bb bw bh bx by p c seen
    next_shot
    bb=$(convert "$SHOT" -crop "$((side + 40))x$((side + 40))+$((x - 20))+$((y - 20))" +repage \
        -fill white +opaque black -format '%@' info: 2>/dev/null)
    read -r bw bh bx by <<<"${bb//[x+]/ }"
    bx=$((bx + x - 20))
    by=$((by + y - 20))
    seen="coloured part ${bw}x${bh} at $bx,$by (window ${side}x${side} at $x,$y)"
    [ "$bx" = "$x" ] && [ "$by" = "$y" ] && [ "$bw" -ge $((side - 2)) ] && [ "$bw" -le "$side" ] &&
        [ "$bh" -ge $((side - 2)) ] && [ "$bh" -le "$side" ] || { echo "$seen: not the window's square"; return 1; }
    for p in "$x $y" "$((x + side - 2)) $y" "$x $((y + side - 2))" "$((x + side - 2)) $((y + side - 2))" \
        "$((x + 6)) $((y + 6))" "$((x + side - 8)) $((y + side - 8))"; do
        # shellcheck disable=SC2086
        c=$(screenshot_pixel $p "$SHOT")
        [ "$c" = 0,0,0 ] || { echo "$seen: corner pixel $p is $c, not see-through"; return 1; }
    done
    for p in "$((x + side / 2)) $((y + 1))" "$((x + 1)) $((y + side / 2))" "$((x + side / 2)) $((y + side - 3))" \
        "$((x + side - 3)) $((y + side / 2))"; do
        # shellcheck disable=SC2086
        c=$(colour_name "$(screenshot_pixel $p "$SHOT")")
        case "$c" in red | green | blue) ;; *) echo "$seen: edge-middle pixel $p is $c"; return 1 ;; esac
    done
    c=$(screenshot_pixel $((x + 10)) $((y + 30)) "$SHOT")
    [ "$c" = 255,255,0 ] || { echo "$seen: window pixel (10,30) is $c, not the label's yellow"; return 1; }
    echo "$seen: a disc, corners see-through, the label at (10,30)"
}
check "the marker window is a circle of side label width + 50 (seen during an F2 flash)" circle
save_pointer_crop circle 606 708

# ------------------------------------------------------------------ near the corner: flipped

# 5 + |(606,708) -> (1270,790)| = 5 + 669.04: a three-digit total again
rest_at 1270 790
flipped_label() {
    local side seen
    wait_label 1270 790 || return 1
    side=$((LBL_W + 50))
    seen="yellow box ${LBL_W}x${LBL_H} at $LBL_X,$LBL_Y, window side $side"
    [ "$LBL_W" = $((3 * W_ZERO)) ] || { echo "$seen: $LBL_W wide, wanted $((3 * W_ZERO)) (674)"; return 1; }
    marker_window_is $((1270 - side + 10)) $((790 - side + 10)) "$side" || return 1
    [ "$LBL_X" = $((1270 - side + 20)) ] && [ "$LBL_Y" = $((790 - side + 40)) ] ||
        { echo "$seen: the box is not at window + (10,30)"; return 1; }
    echo "$seen"
}
check "near the bottom-right corner the circle flips above and left of the pointer" flipped_label
save_pointer_crop flipped 1180 700

# ------------------------------------------------------------------ F4 switches off

key_hold F4 400
check "F4 held: Settei.ini has [UseMoveLength] Enable=0" wait_settings UseMoveLength Enable 0 5
no_yellow_near() {
    local i y
    for i in 1 2 3; do
        sleep 0.3
        next_shot
        y=$(yellow_label "$1" "$2" "$SHOT")
        [ "${y%% *}" = 0 ] || { echo "yellow near the pointer after F4: $y ($SHOT)"; return 1; }
    done
}
check "F4 held: the yellow box has gone and stays away while the pointer rests" no_yellow_near 1270 790
check "F4 held: the marker window keeps its last shape and place" marker_window_is 1203 723 77
rest_at 700 300
check "measuring off: moving and resting shows no yellow box" no_yellow_near 700 300

# ------------------------------------------------------------------ a start with measuring stored on

kill_apps
stop_prefix
write_settings '[UseMoveLength]\r\nEnable=1\r\n'
require "starts with [UseMoveLength] Enable=1 stored" start_and_wait_tray app
eval "$(xdotool getmouselocation --shell 2>/dev/null)"
PX=$X PY=$Y
zero_at_start() {
    local box=$E2E_DIR/logs/box-start.png diff
    label_beside_pointer "$PX" "$PY" "$W_ZERO" || return 1
    crop_box "$LBL_SHOT" "$LBL_X" "$LBL_Y" "$LBL_W" "$LBL_H" "$box"
    diff=$(compare -metric AE "$box" "$BOX_0" null: 2>&1)
    [ "$diff" = 0 ] || { echo "the box differs from the \"0\" seen before in $diff pixels"; return 1; }
}
check "without any key, \"0\" shows beside the pointer (window at pointer + 10, label at (10,30))" zero_at_start
save_pointer_crop restart-zero "$PX" "$PY"
rest_at $((PX + 3)) $((PY + 4))
five_after_start() {
    local box=$E2E_DIR/logs/box-start-5.png diff
    label_beside_pointer $((PX + 3)) $((PY + 4)) "$W_ZERO" || return 1
    crop_box "$LBL_SHOT" "$LBL_X" "$LBL_Y" "$LBL_W" "$LBL_H" "$box"
    diff=$(compare -metric AE "$box" "$BOX_5" null: 2>&1)
    [ "$diff" = 0 ] || { echo "the box differs from the \"5\" seen before in $diff pixels"; return 1; }
}
check "after the start a (3,4) step reads \"5\"" five_after_start

case_end
