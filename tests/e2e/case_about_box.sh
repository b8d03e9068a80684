#!/usr/bin/env bash
# The About box: バージョン情報(&V) in the tray menu shows it centred, 359x190 inside, yellow, with the
# name, "Ver 1.20", two pictures and a blue link that turns red under the pointer and blue again over
# the bare background; choosing it again keeps one window; closing hides it, the program runs on and
# the box comes back where it was left. The link is never clicked (it would start a browser).
. "$(dirname "$0")/lib.sh"
case_begin about_box
require "program copied into the prefix" install_app
require "starts and shows its tray icon" start_and_wait_tray app

SHOT=$E2E_DIR/logs/.about-box-shot.png

# choose_about : open the tray menu and press v.
choose_about() {
    local m
    m=$(tray_open_menu 3 0) || return 1
    menu_choose "$m" v
}

# client_origin : sets CX CY CW CH (the box's client area on the screen) and WX WY WW WH (its window)
# from wininspect rect.
client_origin() {
    local r
    r=$(inspect rect "$QM_ABOUT_TITLE") || { echo "wininspect rect: $r"; return 1; }
    read -r WX WY WW WH CX CY CW CH <<<"$(printf '%s\n' "$r" |
        sed -n 's/^window \(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\) client \(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\) .*/\1 \2 \3 \4 \5 \6 \7 \8/p')"
    [ -n "${CH:-}" ] || { echo "cannot read: $r"; return 1; }
}

# control_rect KIND WHICH : "X Y W H" (screen) of a control from wininspect dump: "label TEXT" (the label
# whose text is TEXT), "label-prefix TEXT" (whose text begins with TEXT) or "image N" (the Nth picture).
control_rect() {
    inspect dump "$QM_ABOUT_TITLE" | awk -v kind="$1" -v want="$2" '
        $2 == "QuillmarkImage" { n++; if (kind == "image" && want == n "") { print; exit } next }
        $2 != "QuillmarkLabel" { next }
        kind == "label" && index($0, " \"" want "\" ") { print; exit }
        kind == "label-prefix" && index($0, " \"" want) { print; exit }' |
        sed -n 's/.* \(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\).*/\1 \2 \3 \4/p'
}

choose_about
BOX=$(wait_for_window "$QM_ABOUT_TITLE" 10)
if [ -z "$BOX" ]; then
    fail "バージョン情報(&V) shows a window titled $QM_ABOUT_TITLE" "$(inspect list | tr '\n' '|')"
    exit 1
fi
pass "バージョン情報(&V) shows a window titled $QM_ABOUT_TITLE"
sleep 0.5
require "wininspect finds the box's window and client rectangles" client_origin

client_size() {
    [ "$CW" = 359 ] && [ "$CH" = 190 ] || { echo "client ${CW}x${CH} at $CX,$CY"; return 1; }
    echo "client ${CW}x${CH} at $CX,$CY inside the ${WW}x${WH} window at $WX,$WY"
}
check "the client area is 359x190" client_size

x_window_matches() {
    local g
    g=$(window_geometry "$BOX") || return 1
    [ "$g" = "$WX $WY $WW $WH" ] || { echo "X window $g, Windows' window $WX $WY $WW $WH"; return 1; }
}
check "the visible X window of that title is the box (same rectangle)" x_window_matches

centred() {
    local dx=$((WX - (1280 - WW) / 2)) dy=$((WY - (800 - WH) / 2))
    [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] || { echo "window at $WX,$WY ${WW}x${WH} on a 1280x800 screen"; return 1; }
}
check "it first shows in the middle of the screen" centred

frame_style() {
    local line style
    line=$(inspect list | grep -F "\"$QM_ABOUT_TITLE\"")
    style=$(printf '%s' "$line" | sed -n 's/.* style=0x\([0-9a-fA-F]*\) .*/\1/p')
    [ -n "$style" ] || { echo "not in the list: $(inspect list | tr '\n' '|')"; return 1; }
    style=$((16#$style))
    # WS_CAPTION 0x00C00000, WS_SYSMENU 0x00080000, WS_THICKFRAME 0x00040000, WS_MINIMIZEBOX 0x00020000,
    # WS_MAXIMIZEBOX 0x00010000
    [ $((style & 0x00C00000)) = $((0x00C00000)) ] && [ $((style & 0x00080000)) != 0 ] &&
        [ $((style & 0x00040000)) != 0 ] && [ $((style & 0x00020000)) != 0 ] && [ $((style & 0x00010000)) = 0 ] ||
        { echo "style $(printf '0x%08x' "$style"): $line"; return 1; }
    echo "style $(printf '0x%08x' "$style")"
}
check "a sizeable frame with caption, close and minimize buttons, no maximize" frame_style

screenshot "$SHOT"
convert "$SHOT" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$E2E_SHOTS/about.png" 2>/dev/null
convert "$E2E_SHOTS/about.png" -scale 200% "$E2E_SHOTS/about-2x.png" 2>/dev/null

yellow_background() {
    local p c x y bad=""
    # client points away from the controls: corners, between the name and the version, left of the
    # first picture, under the pictures
    for p in "4 4" "354 4" "4 185" "354 185" "300 30" "140 100" "10 120" "60 170" "300 90"; do
        read -r x y <<<"$p"
        c=$(screenshot_pixel $((CX + x)) $((CY + y)) "$SHOT")
        [ "$c" = 255,255,0 ] || bad="$bad client($x,$y)=$c"
    done
    [ -z "$bad" ] || { echo "not yellow:$bad"; return 1; }
}
check "the background is yellow (255,255,0) away from the controls" yellow_background

dump_texts() {
    local d
    d=$(inspect dump "$QM_ABOUT_TITLE") || { echo "$d"; return 1; }
    printf '%s\n' "$d" | grep -q '"クイルマーク"' || { echo "no label クイルマーク: $(printf '%s' "$d" | tr '\n' '|')"; return 1; }
    printf '%s\n' "$d" | grep -q '"Ver 1\.20"' || { echo "no label Ver 1.20: $(printf '%s' "$d" | tr '\n' '|')"; return 1; }
}
check "the box's labels read クイルマーク and Ver 1.20" dump_texts

# at_client RECT_OF_CONTROL X Y W H : the control sits at client (X,Y), W x H (empty W H: any size).
at_client() {
    local r=$1 x=$2 y=$3 w=${4:-} h=${5:-} rx ry rw rh
    read -r rx ry rw rh <<<"$r"
    [ -n "${rh:-}" ] || { echo "control not found"; return 1; }
    [ $((rx - CX)) = "$x" ] && [ $((ry - CY)) = "$y" ] || { echo "at client $((rx - CX)),$((ry - CY)) ${rw}x${rh}"; return 1; }
    [ -z "$w" ] || { [ "$rw" = "$w" ] && [ "$rh" = "$h" ]; } || { echo "size ${rw}x${rh}, wanted ${w}x${h}"; return 1; }
}
NAME_RECT=$(control_rect label 'クイルマーク')
VER_RECT=$(control_rect label 'Ver 1.20')
IMG1_RECT=$(control_rect image 1)
IMG2_RECT=$(control_rect image 2)
LINK_RECT=$(control_rect label-prefix 'https://')
check "the name label is at client (40,24)" at_client "$NAME_RECT" 40 24
check "the version label is at client (184,64)" at_client "$VER_RECT" 184 64
check "the first picture is at client (24,64), 97x89" at_client "$IMG1_RECT" 24 64 97 89
check "the second picture is at client (144,112), 209x33" at_client "$IMG2_RECT" 144 112 209 33
check "the link is at client (106,159)" at_client "$LINK_RECT" 106 159

# text_colour RECT COLOUR NAME : at least 20 pixels of exactly COLOUR in the control.
text_colour() {
    local n x y w h
    read -r x y w h <<<"$1"
    n=$(count_colour "$SHOT" "$2" "$x" "$y" "$w" "$h")
    [ "${n:-0}" -ge 20 ] || { echo "${n:-no} $3 pixels in ${w}x${h}+$x+$y"; return 1; }
    echo "$n $3 pixels"
}
check "the name is drawn in green (0,128,0)" text_colour "$NAME_RECT" 'rgb(0,128,0)' green
check "the version is drawn in red (255,0,0)" text_colour "$VER_RECT" 'rgb(255,0,0)' red
check "the link is drawn in blue (0,0,255)" text_colour "$LINK_RECT" 'rgb(0,0,255)' blue

# a_picture RECT [W] : the first W columns (default all) hold many colours and little of the yellow.
a_picture() {
    local x y w h colours yellow
    read -r x y w h <<<"$1"
    [ -n "${2:-}" ] && w=$2
    colours=$(convert "$SHOT" -crop "${w}x${h}+${x}+${y}" +repage -format '%k' info: 2>/dev/null)
    yellow=$(count_colour "$SHOT" 'rgb(255,255,0)' "$x" "$y" "$w" "$h")
    [ "${colours:-0}" -ge 16 ] && [ "${yellow:-0}" -le $((w * h / 10)) ] ||
        { echo "${colours:-?} colours, ${yellow:-?} of $((w * h)) pixels yellow"; return 1; }
    echo "$colours colours, $yellow yellow pixels of $((w * h))"
}
check "the first picture shows an image (varied colours, not the background)" a_picture "$IMG1_RECT"
check "the second picture shows an image in its first 200 columns" a_picture "$IMG2_RECT" 200
unscaled() {
    # its 200 px wide image is drawn at its own size: the box's last 9 columns show the background
    local x y w h n
    read -r x y w h <<<"$IMG2_RECT"
    n=$(count_colour "$SHOT" 'rgb(255,255,0)' $((x + 200)) "$y" $((w - 200)) "$h")
    [ "${n:-0}" = $(((w - 200) * h)) ] || { echo "${n:-?} of $(((w - 200) * h)) pixels right of column 200 are yellow"; return 1; }
}
check "the second picture is drawn unscaled (the box's columns past 200 are background)" unscaled

# ------------------------------------------------------------------ the link under the pointer

# link_is COLOUR OTHER : wait until the link's text is COLOUR (20+ pixels) with no OTHER pixel left.
link_is() {
    local t0 x y w h n m
    read -r x y w h <<<"$LINK_RECT"
    t0=$(_e2e_ms)
    while :; do
        screenshot "$SHOT"
        n=$(count_colour "$SHOT" "$1" "$x" "$y" "$w" "$h")
        m=$(count_colour "$SHOT" "$2" "$x" "$y" "$w" "$h")
        [ "${n:-0}" -ge 20 ] && [ "${m:-1}" = 0 ] && { echo "$n pixels $1, none $2"; return 0; }
        [ $(($(_e2e_ms) - t0)) -ge 2000 ] && break
        sleep 0.1
    done
    echo "link text: ${n:-?} pixels $1, ${m:-?} pixels $2"
    return 1
}
RED='rgb(255,0,0)'
BLUE='rgb(0,0,255)'
read -r lx ly lw lh <<<"$LINK_RECT"
over_link() { xdotool mousemove $((lx + lw / 3)) $((ly + lh / 2)) && sleep 0.3; }
over_bare() { xdotool mousemove $((CX + 10)) $((CY + 175)) && sleep 0.3; }

over_bare
check "with the pointer on the bare background the link is blue" link_is "$BLUE" "$RED"
over_link
check "the pointer over the link turns it red" link_is "$RED" "$BLUE"
convert "$SHOT" -crop "${WW}x${WH}+${WX}+${WY}" +repage -scale 200% "$E2E_SHOTS/about-link-hover-2x.png" 2>/dev/null
read -r ix iy iw ih <<<"$IMG2_RECT"
xdotool mousemove $((ix + 50)) $((iy + ih / 2)) && sleep 0.3
check "moving on to a picture leaves it red (only the bare background turns it back)" link_is "$RED" "$BLUE"
over_bare
check "moving over the bare yellow background turns it blue again" link_is "$BLUE" "$RED"
over_link
check "over the link again: red" link_is "$RED" "$BLUE"
xdotool mousemove $((CX + 300)) $((CY + 30)) && sleep 0.3
check "over the background between the texts: blue" link_is "$BLUE" "$RED"

# ------------------------------------------------------------------ chosen again, moved, closed

choose_about
sleep 0.8
single_window() {
    local xs n
    xs=$(find_window_by_title "$QM_ABOUT_TITLE")
    [ "$(printf '%s\n' "$xs" | grep -c .)" = 1 ] && [ "$xs" = "$BOX" ] ||
        { echo "visible X windows of that title: $(printf '%s' "$xs" | tr '\n' ' ') (first was $BOX)"; return 1; }
    n=$(inspect list | grep -cF "\"$QM_ABOUT_TITLE\"")
    [ "$n" = 1 ] || { echo "$n visible Windows windows with that title"; return 1; }
    [ "$(window_geometry "$BOX")" = "$WX $WY $WW $WH" ] || { echo "it moved to $(window_geometry "$BOX")"; return 1; }
}
check "choosing バージョン情報(&V) again keeps the one box, in its place" single_window

# drag it by its title bar 100 px left and 80 px up
xdotool mousemove $((WX + 120)) $((WY + 10)) && sleep 0.2 && xdotool mousedown 1 && sleep 0.2
xdotool mousemove $((WX + 70)) $((WY - 30)) && sleep 0.2
xdotool mousemove $((WX + 20)) $((WY - 70)) && sleep 0.2 && xdotool mouseup 1
sleep 0.5
MOVED="$((WX - 100)) $((WY - 80)) $WW $WH"
dragged() {
    [ "$(window_geometry "$BOX")" = "$MOVED" ] || { echo "after the drag: $(window_geometry "$BOX"), wanted $MOVED"; return 1; }
}
check "the box can be dragged by its title bar" dragged

# the close button: the right-most caption button, 14 px from the window's right edge, 12 px down
close_by_button() {
    local x y w h c
    read -r x y w h <<<"$(window_geometry "$BOX")"
    c=$(screenshot_pixel $((x + w - 14)) $((y + 12)))
    xdotool mousemove $((x + w - 14)) $((y + 12)) && sleep 0.2 && xdotool click 1
    wait_window_gone "$QM_ABOUT_TITLE" 5 || { echo "still shown after a click at the close button (pixel there was $c)"; return 1; }
}
check "the title bar's close button hides the box" close_by_button
hidden() {
    local state r
    state=$(xwininfo -id "$BOX" 2>/dev/null | sed -n 's/.*Map State: //p')
    [ -z "$state" ] || [ "$state" != IsViewable ] || { echo "X window map state $state"; return 1; }
    r=$(inspect rect "$QM_ABOUT_TITLE")
    case "$r" in *visible=1*) echo "Windows says visible: $r"; return 1 ;; esac
    echo "X window ${state:-destroyed}; ${r:-no window}"
}
check "the box is hidden, not shown elsewhere" hidden
check "the program keeps running after the close" app_running app
check "its tray icon is still there" tray_icon_present 0
screenshot "$E2E_SHOTS/after-close.png"

choose_about
BOX2=$(wait_for_window "$QM_ABOUT_TITLE" 10)
check "バージョン情報(&V) shows the box again" [ -n "$BOX2" ]
sleep 0.3
back_where_left() {
    [ "$(window_geometry "$BOX2")" = "$MOVED" ] || { echo "shown at $(window_geometry "$BOX2"), left at $MOVED"; return 1; }
}
check "it comes back where it was left" back_where_left
screenshot "$E2E_SHOTS/shown-again.png"
press_key_focused alt+F4 "$BOX2"
check "Alt+F4 hides it too" wait_window_gone "$QM_ABOUT_TITLE" 5
check "the program still runs after Alt+F4" app_running app

case_end
