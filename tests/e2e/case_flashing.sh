#!/usr/bin/env bash
# Flashing: with the pointer resting, the marker beside it cycles red, green, blue every 1.5 s; a move
# ends it; near the right and bottom edges the marker flips; the show key starts a flash at once.
. "$(dirname "$0")/lib.sh"
case_begin flashing
require "program copied into the prefix" install_app

# The marker is 50x50 at pointer + 10: its centre is at pointer + 35.
write_settings '[TimeTenmetu]\r\nTime=0\r\n'
require "starts with Time=0 and shows its tray icon" start_and_wait_tray app
xdotool mousemove 200 200
sleep 0.5

series=$E2E_DIR/logs/flash-series.txt
pixel_watch_start 435 335 4000 "$E2E_DIR/logs/flash-raw.txt"
sleep 0.2
t0=$(_e2e_ms)
xdotool mousemove 400 300
pixel_watch_end "$t0" >"$series"
screenshot "$E2E_SHOTS/flashing.png"

first_red() {
    local t
    t=$(awk '$1 >= 0 && $2 == "red" { print $1; exit }' "$series")
    [ -n "$t" ] && [ "$t" -le 400 ] || { echo "first red at ${t:-never} ms after the pointer came to rest"; cat "$series"; return 1; }
    echo "red ${t} ms after the pointer came to rest"
}
check "resting pointer (Time=0): the marker beside it turns red within two polls" first_red

# The sampler writes a line per change: the phases are the times between changes.
cycle_timing() {
    awk '
        $1 < 0 { next }
        { t[++n] = $1; c[n] = $2 }
        END {
            seq = ""
            for (i = 1; i <= n; i++) seq = seq " " c[i] "@" t[i]
            for (i = 1; i <= n; i++) if (c[i] !~ /^(red|green|blue|black)$/) { print "unexpected colour " c[i] " at " t[i] " ms:" seq; exit 1 }
            # the first whole cycle: red, green, blue, then red again
            for (k = 1; k + 3 <= n; k++)
                if (c[k] == "red" && c[k + 1] == "green" && c[k + 2] == "blue" && c[k + 3] == "red") break
            if (k + 3 > n) { print "no red->green->blue->red sequence:" seq; exit 1 }
            r = t[k + 1] - t[k]; g = t[k + 2] - t[k + 1]; b = t[k + 3] - t[k + 2]; cyc = t[k + 3] - t[k]
            printf "red %d ms, green %d ms, blue %d ms, cycle %d ms\n", r, g, b, cyc
            bad = 0
            if (r < 380 || r > 720) { print "red phase out of 380..720 ms"; bad = 1 }
            if (g < 380 || g > 620) { print "green phase out of 380..620 ms"; bad = 1 }
            if (b < 280 || b > 620) { print "blue phase out of 280..620 ms"; bad = 1 }
            if (cyc < 1380 || cyc > 1650) { print "cycle out of 1380..1650 ms"; bad = 1 }
            for (i = k; i < n; i++) if (c[i] == "black") { print "the marker went black while resting at " t[i] " ms"; bad = 1 }
            if (bad) { print "changes:" seq; exit 1 }
        }' "$series"
}
check "the marker cycles red, green, blue in 1.5 s" cycle_timing

marker_window() {
    # while flashing at (400,300): a visible, layered, topmost 50x50 window of the program at (410,310)
    local list line f
    list=$(inspect list)
    line=$(printf '%s\n' "$list" | awk -v exe="$E2E_APP_CLASS" 'tolower($3) == tolower(exe)' | grep ' 410,310 50x50 ')
    [ -n "$line" ] || { echo "no 50x50 window at 410,310:"; printf '%s\n' "$list"; return 1; }
    for f in layered topmost; do
        printf '%s' "$line" | grep -q " $f" || { echo "marker window not $f: $line"; return 1; }
    done
    if printf '%s' "$line" | grep -q ' caption'; then echo "marker window has a caption: $line"; return 1; fi
    return 0
}
check "the marker is a layered, topmost 50x50 window at pointer + 10, without caption" marker_window

check "the marker is round (its corners show what lies below)" marker_corners_transparent

pixel_watch_start 435 335 1200 "$E2E_DIR/logs/move-away-raw.txt"
sleep 0.2
t0=$(_e2e_ms)
xdotool mousemove 900 500
pixel_watch_end "$t0" >"$E2E_DIR/logs/move-away.txt"
gone_at_old_spot() {
    awk '
        $1 < 0 { last = $2; next }
        { if ($2 == "black" && !gone) gone = $1; if ($2 != "black" && gone) { print "coloured again at " $1 " ms: " $2; bad = 1 } last = $2 }
        END {
            if (!gone && last != "black") { print "still " last " 1.2 s after the move"; exit 1 }
            if (gone > 300) { print "black only " gone " ms after the move"; exit 1 }
            if (bad) exit 1
            print "black " gone " ms after the move"
        }' "$E2E_DIR/logs/move-away.txt"
}
check "a move ends the flash at the next poll: the old spot is no longer coloured" gone_at_old_spot
follows() {
    wait_pixel 935 535 255,0,0 1500 >/dev/null || { echo "new spot is $(screenshot_pixel 935 535)"; return 1; }
}
check "resting at the new place, the flash starts there with red" follows

xdotool mousemove 1270 790
check "near the right and bottom edges the marker flips above and left of the pointer" wait_flash_colour 1255 775
screenshot "$E2E_SHOTS/edge.png"

# Default settings (no Settei.ini): the idle trigger waits 30 s, F2 starts a flash at once.
kill_apps
stop_prefix
rm -rf "$(prefix_dir documents)/ユウナギ堂"
require "starts without Settei.ini" start_and_wait_tray app
xdotool mousemove 600 400
sleep 0.5
pixel_watch_start 635 435 2200 "$E2E_DIR/logs/show-key-raw.txt"
sleep 0.8
xdotool windowfocus --sync "$(tray_window)"
t0=$(_e2e_ms)
xdotool keydown F2
sleep 0.4
xdotool keyup F2
pixel_watch_end "$t0" >"$E2E_DIR/logs/show-key.txt"
not_flashing() {
    awk '$1 < 0 && $2 != "black" { print "coloured before F2 (" $1 " ms): " $2; bad = 1 } END { exit bad }' \
        "$E2E_DIR/logs/show-key.txt"
}
check "with the default idle time (30 s) nothing flashes after a short rest" not_flashing
show_key() {
    awk '$1 >= 0 && $2 == "red" { t = $1; exit } END {
        if (t == "") { print "no red after F2 went down"; exit 1 }
        if (t > 350) { print "red only " t " ms after F2 went down"; exit 1 }
        print "red " t " ms after F2 went down" }' "$E2E_DIR/logs/show-key.txt"
}
check "holding F2 with the pointer resting starts the flash at once" show_key
screenshot "$E2E_SHOTS/show-key.png"

case_end
