#!/usr/bin/env bash
# The end-to-end cases of the Linux edition on a Plasma Wayland session, in one nested KWin (see
# lib.sh for the environment it needs; run.sh sets it up). Prints PASS/FAIL lines and
# "N passed, M failed" last.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"

trap 'kw_stop' EXIT

if ! kw_start; then
    KW_CASE=session
    fail "nested KWin starts with Xwayland and answers on its session bus" "$(tail -n 20 "$KW_WORK/kwin.log")"
    echo "$KW_PASSED passed, $KW_FAILED failed"
    exit 1
fi
echo "KWin $("$KW_BIN/kwin_wayland" --version 2>/dev/null | tail -1) on $KW_X, Xwayland $KW_XW, program $QM_APP"

# The program starts as the autostart entry starts it at logon: no notice, the KWin script loaded once.
case_begin start_at_logon
new_home logon
app_start logon --autostart
check "KWin loads the program's script" wait_until 15 script_loaded
check "exactly one script of the program runs" [ "$(script_count)" = 1 ]
check "the program runs on (no notice, no refusal)" app_running logon
check "its D-Bus service is on the session bus" bash -c "'$QDBUS' | grep -qx ' *org.example.quillmark'"

# One copy per session: a second start shows its notice and ends, leaving the first one's script alone.
case_begin second_copy
app_start second
check "a second start shows its notice" wait_until 10 bash -c "DISPLAY=$KW_XW xdotool search --name '^クイルマーク\$' | grep -q ."
# Return answers the box once KWin has given it the focus.
for attempt in 1 2 3 4 5; do
    box=$(DISPLAY=$KW_XW xdotool search --name '^クイルマーク$' 2>/dev/null | head -1)
    [ -n "$box" ] && DISPLAY=$KW_XW xdotool windowactivate --sync "$box" >/dev/null 2>&1
    key Return
    rc=$(app_exit_code second 2) && break
done
check "after Return it ends with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "the first copy's script is still loaded, once" [ "$(script_count)" = 1 ]
check "the first copy runs on" app_running logon

# The tray icon and its menu through a StatusNotifierItem host, as a panel on the desktop shows them:
# the panel draws the menu that the program exports; a click on an item reaches the program.
case_begin tray_menu
# The first copy started with no host on the bus: it ends, and a copy started with the panel there
# takes its place until the case is over.
kill "$(app_pid logon)" 2>/dev/null
rm -f "$KW_WORK/logon.pid"
wait_until 10 bash -c "! '$QDBUS' | grep -qx ' *org.example.quillmark'"
# No idle flash: the marker would show beside the pointer that rests on the icon.
new_home tray '[TimeTenmetu]\r\nEnable=0\r\n'
if panel_start "$HOME"; then
    app_start tray
    wait_until 15 script_loaded
    check "the program's item is registered with the panel's watcher" wait_until 10 tray_item
    read -r item item_path <<<"$(tray_item)"
    check "the item is the program's own (its bus name belongs to the program)" \
        [ "$(bus_owner_pid "${item:-none}")" = "$(app_pid tray)" ]
    check "the panel shows its icon (the red of its ring in the panel)" wait_until 10 tray_icon_centre
    menu=$(tray_open_menu)
    check "a right click on the icon opens a menu that the panel draws (a popup menu window of the panel's)" \
        [ -n "$menu" ]
    sleep 0.5
    check "the program opens no menu of its own" not program_menu tray
    check "the drawn menu shows the program's items: one row each, the tick on the F2 item's only" \
        menu_shows_layout "$menu" "$item" "$item_path"
    at=$(menu_item_at "$menu" "$item" "$item_path" 設定画面を開く)
    # shellcheck disable=SC2086
    [ -n "$at" ] && click_at $at
    check "a click on 設定画面を開く(S) opens the settings dialog" wait_until 5 window_shown 'クイルマークの設定'
    check "and the menu closes" wait_until 3 not panel_menu
    dialog=$(window_shown 'クイルマークの設定')
    [ -n "$dialog" ] && DISPLAY=$KW_XW xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
    key alt+F4
    check "Alt+F4 closes the unchanged dialog" wait_until 5 not window_shown 'クイルマークの設定'
    check "the program runs on" app_running tray
    menu=$(tray_open_menu)
    at=$(menu_item_at "$menu" "$item" "$item_path" 終了)
    # shellcheck disable=SC2086
    [ -n "$at" ] && click_at $at
    rc=$(app_exit_code tray 10)
    check "a click on 終了(E) in the menu opened again ends the program with exit code 0 (got '${rc:-still running}')" \
        [ "${rc:-x}" = 0 ]
    check "its KWin script is unloaded" [ "$(script_count)" = 0 ]
    check "its item leaves the watcher" wait_until 5 not tray_item
    check "its icon leaves the panel" wait_until 5 not tray_icon_centre
else
    fail "XFCE's panel starts on Xwayland and registers as a StatusNotifierItem host" \
        "$(tail -n 20 "$KW_WORK/panel.log" "$KW_WORK/xfconfd.log" 2>&1)"
fi
panel_stop
kill_apps
# The first copy again, started as at logon.
export HOME=$KW_WORK/homes/logon
app_start logon --autostart
wait_until 15 script_loaded

# The keys come as KWin global shortcuts; each press reaches the program, which writes the setting.
case_begin measuring_keys
pointer_to 300 300
key F3
check "F3 switches measuring on (Settei.ini)" wait_until 5 setting_is UseMoveLength Enable 1
# The label sits at (10, 30) in the marker, which sits 10 pixels right of and below the pointer.
check "the resting pointer shows the yellow distance label beside it" wait_until 3 colour_is 321 341 '#FFFF00'
# The switch changes the keys the program takes (Esc), which reloads its script: a key pressed in that
# moment would go to the program in front, as no person presses the next one so soon.
sleep 1
key F4
check "F4 switches it off again" wait_until 5 setting_is UseMoveLength Enable 0
check "and the label goes" wait_until 3 dark_at 321 341

# Esc is taken from other programs only while measuring is on; the keys of ours always.
case_begin escape_key
(DISPLAY=$KW_XW exec xev -event keyboard >"$KW_WORK/xev.log" 2>&1) &
xev_pid=$!
sleep 2
key Escape
check "with measuring off Esc reaches the program in front" wait_until 3 grep -q Escape "$KW_WORK/xev.log"
key F3
wait_until 5 setting_is UseMoveLength Enable 1
sleep 1
before=$(grep -c 'KeyPress' "$KW_WORK/xev.log")
key Escape
sleep 1
check "with measuring on it does not" [ "$(grep -c 'KeyPress' "$KW_WORK/xev.log")" = "$before" ]
check "F3 itself never reached it" bash -c "! grep -q 'F3' '$KW_WORK/xev.log'"
key F4
wait_until 5 setting_is UseMoveLength Enable 0
sleep 1
key Escape
check "with measuring off again it does" wait_until 3 bash -c "[ \$(grep -c KeyPress '$KW_WORK/xev.log') -gt $before ]"
kill "$xev_pid" 2>/dev/null

# KWin's Legacy X11 App Support set to All: KWin gives every key typed in a Wayland program to the X11
# programs too, and the program reads its keys on Xwayland as on X11, taking none from anyone. Set back
# to None while the program runs, it takes them again. The program reads KWin's own settings file.
case_begin keys_through_xwayland
kill_apps
wait_until 5 bash -c "! '$QDBUS' | grep -qx ' *org.example.quillmark'"
set_xwayland_eavesdrops All
new_home xwayland
XDG_CONFIG_HOME=$(dirname "$(kwinrc)") app_start xwayland
wait_until 15 script_loaded
# The presses of F2 that the window in front printed (F2 is the evdev key 60).
wayland_f2() { grep -c '^key 60$' "$KW_WORK/wayland-window.log"; }
xev_f2() { grep -A2 KeyPress "$KW_WORK/xev.log" | grep -c 'keysym 0x[0-9a-f]*, F2)'; }
# f2_flashes X Y : F2 with the pointer resting there flashes the marker beside it.
f2_flashes() {
    pointer_to "$1" "$2"
    sleep 1
    key F2
    wait_until 3 flash_colour_at $(($1 + 35)) $(($2 + 35))
}
wayland_pid=
if [ -x "${KW_CLICK_TARGET:-}" ]; then
    (exec "$KW_CLICK_TARGET" >"$KW_WORK/wayland-window.log" 2>&1) &
    wayland_pid=$!
    wait_until 5 grep -q '^shown' "$KW_WORK/wayland-window.log"
    sleep 1
    check "with All and a Wayland window in front, F2 flashes the marker" f2_flashes 300 200
    check "and the Wayland window gets F2 as well" [ "$(wayland_f2)" = 1 ]
else
    fail "a plain Wayland window to put in front (KW_CLICK_TARGET is '${KW_CLICK_TARGET:-}')"
fi
(DISPLAY=$KW_XW exec xev -event keyboard >"$KW_WORK/xev.log" 2>&1) &
xev_pid=$!
sleep 2
check "with All and an X11 program in front, F2 flashes the marker" f2_flashes 800 200
check "and the X11 program gets F2 as well" wait_until 2 [ "$(xev_f2)" = 1 ]
set_xwayland_eavesdrops None
sleep 2
before=$(xev_f2)
check "set back to None while it runs: F2 flashes the marker" f2_flashes 300 500
check "but no longer reaches the X11 program in front" [ "$(xev_f2)" = "$before" ]
kill "$xev_pid" 2>/dev/null
if [ -n "$wayland_pid" ]; then
    sleep 1
    before=$(wayland_f2)
    check "with None and the Wayland window in front again, F2 flashes the marker" f2_flashes 800 500
    check "and the Wayland window gets no F2 now" [ "$(wayland_f2)" = "$before" ]
    kill "$wayland_pid" 2>/dev/null
fi
pointer_to 300 300

# F2 while the pointer rests: the marker flashes 10 pixels right of and below the pointer; a one-pixel
# move ends the flash.
case_begin key_flash
pointer_to 400 300
sleep 1
check "before F2 nothing shows beside the pointer" dark_at 435 335
key F2
check "after F2 the marker flashes right of and below the pointer" flashes_at 435 335
check "it is a layer-shell surface of the program's own, not an Xwayland window" \
    bash -c "! DISPLAY=$KW_XW xdotool search --name '^Form2\$'"
check "and not on the other side" dark_at 365 265
DISPLAY=$KW_X xdotool mousemove_restore 2>/dev/null
pointer_to 401 300
check "a one-pixel move ends the flash" wait_until 2 dark_at 435 335

# Near the output's right and bottom edge the marker is flipped to the pointer's other side.
case_begin flip_at_edge
w=${KW_SIZE%x*}
h=${KW_SIZE#*x}
pointer_to $((w - 12)) $((h - 12))
sleep 1
key F2
# Flipped, it spans from 40 pixels left of (above) the pointer to 10 right of (below) it.
check "at the bottom-right corner it flashes left of and above the pointer" flashes_at $((w - 27)) $((h - 27))
pointer_to 300 300

# Flipped at the corner, the marker lies under the pointer itself: a click there goes to the window
# beneath it (a full-screen Wayland window of its own), at the pointer's place.
case_begin click_through
target_log=$KW_WORK/click-target.log
(exec "$KW_CLICK_TARGET" >"$target_log" 2>&1) &
target_pid=$!
if wait_until 10 grep -q '^shown' "$target_log"; then
    pointer_to $((w - 12)) $((h - 12))
    sleep 1
    key F2
    check "the flipped marker flashes over the pointer, above the full-screen window" \
        wait_until 3 flash_colour_at $((w - 15)) $((h - 15))
    DISPLAY=$KW_X xdotool click 1
    check "a click on the marker reaches the window beneath at the pointer's place" \
        wait_until 3 grep -qx "press $((w - 12)) $((h - 12))" "$target_log"
else
    fail "the full-screen window beneath shows" "$(cat "$target_log")"
fi
kill "$target_pid" 2>/dev/null
pointer_to 300 300

# The idle flash, with the shortest idle time a settings file may hold.
case_begin idle_flash
kill_apps
wait_until 5 bash -c "! '$QDBUS' | grep -qx ' *org.example.quillmark'"
new_home idle '[TimeTenmetu]\r\nEnable=1\r\nTime=2\r\n'
app_start idle
wait_until 15 script_loaded
pointer_to 500 400
sleep 0.5
pointer_to 520 420
check "after resting for the idle time the marker flashes beside the pointer" \
    wait_until 6 flash_colour_at 555 455

# A killed program leaves its script in KWin; the next start replaces it instead of adding one.
case_begin killed_and_started_again
kill -9 "$(app_pid idle)"
rm -f "$KW_WORK/idle.pid"
sleep 0.5
check "the killed program's script is still loaded" script_loaded
new_home again
app_start again
sleep 3
check "the next start leaves exactly one script" [ "$(script_count)" = 1 ]
key F3
check "and that one reports to the new program" wait_until 5 setting_is UseMoveLength Enable 1

# Told to end (SIGTERM, as at the end of a session), the program takes its script out of KWin.
case_begin terminated
kill "$(app_pid again)"
rm -f "$KW_WORK/again.pid"
check "SIGTERM: the script is unloaded" wait_until 5 bash -c "! '$QDBUS' org.kde.KWin /Scripting org.kde.kwin.Scripting.isScriptLoaded quillmark-reporter | grep -q true"

# Killed (SIGKILL, a crash, the OOM killer), the program cannot take its script out of KWin: the script
# finds the program gone at the next press of one of its keys and takes itself out, and the keys
# reach the program in front again.
case_begin killed_gives_keys_back
new_home killed
app_start killed
wait_until 15 script_loaded
kill -9 "$(app_pid killed)"
rm -f "$KW_WORK/killed.pid"
wait_until 5 not bus_name_owned org.example.quillmark
(DISPLAY=$KW_XW exec xev -event keyboard >"$KW_WORK/xev-killed.log" 2>&1) &
xev_pid=$!
sleep 2
key F2
check "after a press of F2 the script has taken itself out of KWin" wait_until 5 not script_loaded
key F2
check "and the next F2 reaches the program in front" wait_until 3 grep -q 'keysym 0x[0-9a-f]*, F2)' "$KW_WORK/xev-killed.log"
kill "$xev_pid" 2>/dev/null

# Another program loads a KWin script after the program's (as System Settings does when the user turns
# one on): KWin then gives the program's reloaded script that script's number, and `run` reaches the
# other. The program's script must still run after the reload that F3 brings.
case_begin another_script_after_ours
new_home others
app_start others
wait_until 15 script_loaded
printf 'print("another script runs");\n' >"$KW_WORK/another-script.js"
"$QDBUS" org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "$KW_WORK/another-script.js" another-script >/dev/null
"$QDBUS" org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null
check "the other script is loaded after the program's" \
    [ "$("$QDBUS" org.kde.KWin /Scripting org.kde.kwin.Scripting.isScriptLoaded another-script)" = true ]
pointer_to 300 300
key F3
check "F3 switches measuring on" wait_until 5 setting_is UseMoveLength Enable 1
sleep 1
check "after the reload F2 still flashes the marker" f2_flashes 400 300
key F4
check "and F4 still switches measuring off" wait_until 5 setting_is UseMoveLength Enable 0
"$QDBUS" org.kde.KWin /Scripting org.kde.kwin.Scripting.unloadScript another-script >/dev/null

# Another process of the user calls the program's helper interface: refused, and nothing flashes.
case_begin stranger_calls
pointer_to 500 300
sleep 1
reply=$(dbus-send --session --print-reply --dest=org.example.quillmark /Helper org.example.quillmark.Helper.KeyPressed string:F2 2>&1)
check "a KeyPressed from another process is refused (got: $(echo $reply))" contains "$reply" AccessDenied
seen=$(flash_colours 535 335 2)
check "and starts no flash (seen: $(echo $seen))" bash -c "! echo '$seen' | grep -qxE '#FF0000|#008000|#0000FF'"
dbus-send --session --print-reply --dest=org.example.quillmark /Helper org.example.quillmark.Helper.OutputsChanged \
    string:"5000 5000 10 10" >/dev/null 2>&1
check "a report of outputs from another process changes nothing: F2 flashes beside the pointer" f2_flashes 500 300
kill_apps

# KWin lists the script's shortcuts with titles in the program's language: English for a user whose
# language the program does not speak; their ids stay the same.
case_begin shortcut_titles
new_home english
(cd "$HOME" && launch english env DISPLAY="$KW_XW" XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 "$QM_APP")
wait_until 15 script_loaded
check "KWin lists the shortcut 'Quillmark F2' titled 'Quillmark: F2'" wait_until 5 shortcut_titled "Quillmark F2" "Quillmark: F2"
kill_apps
wait_until 5 not bus_name_owned org.example.quillmark
app_start logon
wait_until 15 script_loaded
check "for a Japanese user the same shortcut is titled 'クイルマーク: F2'" wait_until 5 shortcut_titled "Quillmark F2" "クイルマーク: F2"
kill_apps

# A script of another release than the program (the package upgraded while the program runs): the
# program says so on standard error, does not use it, and takes it out of KWin.
case_begin hello_version_differs
new_home mismatch
mkdir -p "$KW_WORK/mismatch/kwin"
cp "$QM_APP" "$KW_WORK/mismatch/quillmark"
sed 's/^var interfaceVersion = .*/var interfaceVersion = 999;/' "$(script_file)" >"$KW_WORK/mismatch/kwin/quillmark-reporter.js"
QM_APP=$KW_WORK/mismatch/quillmark app_start mismatch
check "the program says that the script speaks another version" \
    wait_until 15 grep -q "speaks version 999 of the program's interface" "$KW_WORK/mismatch.out"
check "and takes the script out of KWin" wait_until 5 not script_loaded
check "the program runs on" app_running mismatch
kill_apps

# KWin leaves the bus and comes back while the program runs (on the X display that outlives KWin).
case_begin kwin_restart
new_home restart
KW_APP_DISPLAY=$KW_X app_start restart
check "the script is loaded" wait_until 15 script_loaded
kw_stop_kwin
sleep 1
kw_start_kwin
check "after KWin came back the program loads its script again" wait_until 20 script_loaded
check "and exactly once" [ "$(script_count)" = 1 ]
key F3
check "and its keys work again" wait_until 5 setting_is UseMoveLength Enable 1

# The output changes size while the program runs (a new resolution): the marker follows the new
# edges at once.
case_begin output_resized
kill_apps
new_home resized
app_start resized
wait_until 15 script_loaded
resize_output() { DISPLAY=$KW_X xdotool windowsize "$(output_windows | head -1)" "$1" "$2"; }
resize_output 1000 600
check "KWin's output is now 1000x600" wait_until 5 bash -c "DISPLAY=$KW_XW xdpyinfo | grep -q 'dimensions: *1000x600 '"
pointer_to 988 588
sleep 1
key F2
check "at the smaller output's corner the marker is flipped left of and above the pointer" \
    wait_until 3 flash_colour_at 973 573
resize_output 1280 800
wait_until 5 bash -c "DISPLAY=$KW_XW xdpyinfo | grep -q 'dimensions: *1280x800 '"
pointer_to 988 590
sleep 1
key F2
check "back at 1280x800 the same place is far from the edges: right of and below the pointer" \
    wait_until 3 flash_colour_at 1023 625

# Locked, the session shows only the lock screen: the marker, flashing at rest, is not seen over it.
# (Nested, KWin's locker cannot be unlocked again without logind: this case comes last here.)
case_begin lock_screen
kill_apps
new_home locked '[TimeTenmetu]\r\nEnable=1\r\nTime=2\r\n'
app_start locked
wait_until 15 script_loaded
pointer_to 500 400
sleep 0.5
pointer_to 520 420
check "before the lock the marker flashes at rest" wait_until 6 flash_colour_at 555 455
"$QDBUS" org.freedesktop.ScreenSaver /ScreenSaver org.freedesktop.ScreenSaver.Lock >/dev/null 2>&1
check "the session locks (org.freedesktop.ScreenSaver says active)" wait_until 5 bash -c \
    "[ \"\$('$QDBUS' org.freedesktop.ScreenSaver /ScreenSaver org.freedesktop.ScreenSaver.GetActive)\" = true ]"
sleep 1
seen=$(flash_colours 555 455 4)
check "while locked no flash colour shows at the marker's place for 4 s (seen: $(echo $seen))" \
    bash -c "! echo '$seen' | grep -qxE '#FF0000|#008000|#0000FF'"
check "the program runs on" app_running locked

# Two outputs side by side: the marker shows on the output under the pointer and is flipped at that
# output's edges, in KWin's own coordinates.
case_begin two_outputs
kw_stop
KW_SIZE=2560x800
if kw_start --width 1280 --height 800 --output-count 2; then
    new_home outputs
    app_start outputs
    wait_until 15 script_loaded
    # Nested KWin 6 places a pointer that jumps from one output window into another at that window's
    # edge: the pointer first goes to the middle of its output, then where the case wants it.
    pointer_on() {
        pointer_to $(($1 / 1280 * 1280 + 640)) 400
        sleep 0.3
        pointer_to "$1" "$2"
    }
    pointer_on 1700 300
    sleep 1
    key F2
    check "beside a pointer on the second output the marker flashes there" wait_until 3 flash_colour_at 455 335 2
    pointer_on 1268 300
    sleep 1
    key F2
    check "at the first output's right edge it is flipped to the pointer's left" wait_until 3 flash_colour_at 1253 335 1
    check "and nothing shows across the edge on the second output" dark_at 23 335 2
    pointer_on 2548 788
    sleep 1
    key F2
    check "at the second output's bottom-right corner it is flipped left and up" wait_until 3 flash_colour_at 1253 773 2
else
    fail "nested KWin starts with two outputs" "$(tail -n 20 "$KW_WORK/kwin.log")"
fi

# Scale 2 and 1.5: the pointer and the marker in logical pixels, the capture in the output's own.
for scale in 2 1.5; do
    case_begin "scale_$scale"
    kw_stop
    px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s }'; }
    KW_SIZE=$(px 1280)x$(px 800)
    if kw_start_scaled "$scale" 1280 800; then
        new_home "scale$scale"
        app_start "scale$scale"
        wait_until 15 script_loaded
        pointer_to "$(px 400)" "$(px 300)"
        sleep 1
        key F2
        check "at scale $scale the marker flashes 10 logical pixels right of and below the pointer" \
            wait_until 3 flash_colour_at "$(px 435)" "$(px 335)"
        check "and is 50 logical pixels wide: flashing $(px 22) pixels right of its centre" \
            flash_colour_at "$(px 457)" "$(px 335)"
        check "but not $(px 28) pixels right of it" dark_at "$(px 463)" "$(px 335)"
    else
        fail "nested KWin starts at scale $scale" "$(tail -n 20 "$KW_WORK/kwin.log")"
    fi
done

kw_stop
trap - EXIT
echo "$KW_PASSED passed, $KW_FAILED failed"
[ "$KW_FAILED" = 0 ]
