#!/usr/bin/env bash
# Flashing: with the pointer resting, the marker beside it cycles red, green, blue every 1.5 s; a move
# ends it; near the right and bottom edges the marker flips; the show key starts a flash at once.
. "$(dirname "$0")/lib.sh"
case_begin flashing
require "program copied into the prefix" install_app

# The marker is 50x50 at pointer + 10: its centre is at pointer + 35.
write_settings '[TimeTenmetu]\r\nTime=0\r\n'
xdotool mousemove 200 200
require "starts with Time=0 and shows its tray icon" start_and_wait_tray app
sleep 1

series=$E2E_DIR/logs/flash-series.txt
xdotool mousemove 400 300
sample_pixel 435 335 3600 >"$series"
screenshot "$E2E_SHOTS/flashing.png"

# Runs of one colour -> transition times (midpoints between the last sample of one colour and the
# first of the next) -> the phases between transitions.
analyse_series() {
    awk '
        { t[NR] = $1; c[NR] = $2 }
        END {
            first_red = -1
            for (i = 1; i <= NR; i++) if (c[i] == "red") { first_red = t[i]; break }
            if (first_red < 0 || first_red > 900) { printf "no red within 900 ms of resting (first red at %d ms)\n", first_red; bad = 1 }
            n = 0
            for (i = 2; i <= NR; i++) if (c[i] != c[i - 1]) { n++; at[n] = (t[i - 1] + t[i]) / 2; from[n] = c[i - 1]; to[n] = c[i] }
            seq = ""
            for (k = 1; k <= n; k++) seq = seq " " from[k] "->" to[k] "@" int(at[k])
            # one whole cycle: red->green, green->blue, blue->red, red->green
            found = 0
            for (k = 1; k + 3 <= n; k++) {
                if (from[k] == "red" && to[k] == "green" && to[k + 1] == "blue" && from[k + 1] == "green" &&
                    from[k + 2] == "blue" && to[k + 2] == "red" && from[k + 3] == "red" && to[k + 3] == "green") {
                    g = at[k + 1] - at[k]; b = at[k + 2] - at[k + 1]; r = at[k + 3] - at[k + 2]; cyc = at[k + 3] - at[k]
                    found = 1
                    break
                }
            }
            if (!found) { print "no red->green->blue->red->green sequence:" seq; exit 1 }
            printf "green %d ms, blue %d ms, red %d ms, cycle %d ms\n", g, b, r, cyc
            if (g < 300 || g > 750) { print "green phase out of 300..750 ms"; bad = 1 }
            if (b < 200 || b > 650) { print "blue phase out of 200..650 ms"; bad = 1 }
            if (r < 400 || r > 850) { print "red phase out of 400..850 ms"; bad = 1 }
            if (cyc < 1300 || cyc > 1750) { print "cycle out of 1300..1750 ms"; bad = 1 }
            for (i = 1; i <= NR; i++) if (c[i] !~ /^(red|green|blue|black)$/) { print "unexpected colour " c[i] " at " t[i] " ms"; bad = 1; break }
            if (bad) { print "transitions:" seq; exit 1 }
        }' "$series"
}
first_red() {
    local t
    t=$(awk '$2 == "red" { print $1; exit }' "$series")
    [ -n "$t" ] && [ "$t" -le 900 ] || { echo "first red at ${t:-never} ms after the pointer came to rest"; head -12 "$series"; return 1; }
}
check "resting pointer: the marker beside it turns red at once (Time=0)" first_red
check "the marker cycles red, green, blue in 1.5 s" analyse_series

marker_window() {
    # while flashing at (400,300): a visible, layered, topmost 50x50 window of the program at (410,310)
    local list line
    list=$(inspect list)
    line=$(printf '%s\n' "$list" | awk -v exe="$E2E_APP_CLASS" 'tolower($3) == tolower(exe)' | grep ' 410,310 50x50 ')
    [ -n "$line" ] || { echo "no 50x50 window at 410,310:"; printf '%s\n' "$list"; return 1; }
    for f in layered topmost; do
        printf '%s' "$line" | grep -q " $f" || { echo "marker window not $f: $line"; return 1; }
    done
    printf '%s' "$line" | grep -q ' caption' && { echo "marker window has a caption: $line"; return 1; }
    return 0
}
check "the marker is a layered, topmost 50x50 window at pointer + 10, without caption" marker_window

corners_transparent() {
    # the elliptic region: the marker's corner pixels show the black screen below
    local shot=$E2E_SHOTS/corners.png p
    import -window root "$shot" 2>/dev/null
    for p in "411 311" "458 311" "411 358" "458 358"; do
        # shellcheck disable=SC2086
        [ "$(screenshot_pixel $p "$shot")" = 0,0,0 ] || { echo "corner $p is $(screenshot_pixel $p "$shot")"; return 1; }
    done
    [ "$(screenshot_pixel 435 335 "$shot")" != 0,0,0 ] || { echo "centre is black"; return 1; }
}
check "the marker is round (its corners show what lies below)" corners_transparent

xdotool mousemove 900 500
gone_at_old_spot() {
    local ms
    ms=$(wait_pixel 435 335 0,0,0 1000) || { echo "old spot still $(screenshot_pixel 435 335) 1 s after the move"; return 1; }
    sleep 0.3
    [ "$(screenshot_pixel 435 335)" = 0,0,0 ] || { echo "old spot coloured again: $(screenshot_pixel 435 335)"; return 1; }
}
check "a move ends the flash: the old spot is no longer coloured" gone_at_old_spot
follows() {
    wait_pixel 935 535 255,0,0 1500 >/dev/null || { echo "new spot is $(screenshot_pixel 935 535)"; return 1; }
}
check "resting at the new place, the flash starts there with red" follows

xdotool mousemove 1270 790
flipped() {
    local t0=$(_e2e_ms) c
    while [ $(($(_e2e_ms) - t0)) -lt 1500 ]; do
        c=$(colour_name "$(screenshot_pixel 1255 775)")
        case "$c" in red | green | blue) return 0 ;; esac
    done
    screenshot "$E2E_SHOTS/edge.png"
    echo "pixel at pointer - 15 is $c (see $E2E_SHOTS/edge.png)"
    return 1
}
check "near the right and bottom edges the marker flips above and left of the pointer" flipped
screenshot "$E2E_SHOTS/edge.png"

# Default settings (no Settei.ini): the idle trigger waits 30 s, F2 starts a flash at once.
kill_apps
stop_prefix
rm -rf "$(prefix_dir documents)/ユウナギ堂"
xdotool mousemove 600 400
require "starts without Settei.ini" start_and_wait_tray app
sleep 1
not_flashing() {
    local s
    s=$(sample_pixel 635 435 800 | awk '$2 != "black"' | head -3)
    [ -z "$s" ] || { echo "already coloured before F2: $s"; return 1; }
}
check "with the default idle time (30 s) no flash shows after a few seconds" not_flashing
show_key() {
    local t0 ms
    t0=$(_e2e_ms)
    key_hold F2 400 &
    local holder=$!
    ms=$(wait_pixel 635 435 255,0,0 1500)
    wait "$holder"
    [ -n "$ms" ] || { echo "no red within 1.5 s of F2 down (now $(screenshot_pixel 635 435))"; return 1; }
    echo "red $((ms)) ms after F2 down"
}
check "holding F2 with the pointer resting starts the flash at once" show_key
screenshot "$E2E_SHOTS/show-key.png"

case_end
