#!/usr/bin/env bash
# The end-to-end cases of the Linux edition on GNOME's Wayland session, in a nested GNOME Shell (see
# lib.sh for the environment it needs; run.sh sets it up). Prints PASS/FAIL lines and
# "N passed, M failed" last.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "${GN_KWIN_LIB:-$here/../kwin/lib.sh}"
. "$here/lib.sh"

trap 'gn_stop' EXIT

# A shell that does not know the extension yet (installed after the login): the program enables it
# for the next login, says so in one box and ends; the next shell has it running.
case_begin not_yet_known
GN_ENABLE=0
# Installed after the shell started: the extension's folder comes once the shell runs.
mv "$GN_SHARE/gnome-shell/extensions/$GN_UUID" "$KW_WORK/extension-later"
if ! gn_start; then
    fail "nested GNOME Shell starts with Xwayland and answers on its session bus" "$(grep -v '^$' "$KW_WORK/shell.log" | tail -n 20)"
    echo "$KW_PASSED passed, $KW_FAILED failed"
    exit 1
fi
echo "$(gnome-shell --version) on $KW_X, Xwayland $KW_XW, program $QM_APP, extension $GN_UUID"
cp "$XAUTHORITY" "$KW_WORK/xauthority"
XAUTHORITY=$KW_WORK/xauthority
mv "$KW_WORK/extension-later" "$GN_SHARE/gnome-shell/extensions/$GN_UUID"
new_home unknown
shell_gsettings set org.gnome.shell enabled-extensions "['other@example.org']"
app_start unknown
check "the shell does not know the extension" [ -z "$(extension_state)" ]
check "the program shows its box" wait_until 15 bash -c "DISPLAY=$KW_XW xdotool search --name '^クイルマーク\$' | grep -q ."
for attempt in 1 2 3 4 5; do
    box=$(DISPLAY=$KW_XW xdotool search --name '^クイルマーク$' 2>/dev/null | head -1)
    [ -n "$box" ] && DISPLAY=$KW_XW xdotool windowactivate --sync "$box" >/dev/null 2>&1
    DISPLAY=$KW_XW xdotool key Return
    rc=$(app_exit_code unknown 2) && break
done
check "after Return it ends with exit code 2 (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
check "standard error says to log out and in once" grep -q 'log out and in once' "$KW_WORK/unknown.out"
check "the extension is added to the extensions enabled at the next login, the others kept" \
    bash -c "XDG_CONFIG_HOME=$KW_WORK/shell-home/.config gsettings get org.gnome.shell enabled-extensions | grep -qx \"\\['other@example.org', '$GN_UUID'\\]\""
gn_stop_shell
gn_start_shell
cp "$XAUTHORITY" "$KW_WORK/xauthority"
XAUTHORITY=$KW_WORK/xauthority
check "at the next start the shell runs it (state 1)" wait_until 60 extension_running

# Started as at logon: the extension links to the program.
case_begin start_at_logon
new_home logon '[TimeTenmetu]\r\nEnable=0\r\n'
app_start logon --autostart
check "the extension says hello to the program" wait_until 30 hellos_at_least 1
check "the program runs on (no notice, no refusal)" app_running logon
check "the pointer is reported" wait_until 5 grep -q 'member=PointerMoved' "$KW_WORK/reports.log"
check "the monitors are reported" grep -q 'member=OutputsChanged' "$KW_WORK/reports.log"

# F2 while the pointer rests: the marker flashes 10 pixels right of and below the pointer; a one-pixel
# move ends the flash.
case_begin key_flash
pointer_to 400 300
sleep 1
check "before F2 nothing shows beside the pointer" dark_at 435 335
key F2
check "after F2 the marker flashes right of and below the pointer" flashes_at 435 335
check "it is drawn by the shell, not an Xwayland window" bash -c "! DISPLAY=$KW_XW xdotool search --name '^Form2\$'"
check "and not on the other side" dark_at 365 265
pointer_to 401 300
check "a one-pixel move ends the flash" wait_until 2 dark_at 435 335

# F3 switches measuring on: the yellow distance label beside the resting pointer; F4 off.
case_begin measuring_keys
pointer_to 300 300
key F3
check "F3 switches measuring on (Settei.ini)" wait_until 5 setting_is UseMoveLength Enable 1
check "the resting pointer shows the yellow distance label beside it" wait_until 3 colour_is 321 341 '#FFFF00'
sleep 1
key F4
check "F4 switches it off again" wait_until 5 setting_is UseMoveLength Enable 0
check "and the label goes" wait_until 3 dark_at 321 341

# No StatusNotifierItem host on the bus: the program's door is its icon in the top bar, with its menu.
case_begin top_bar_door
check "the top bar shows the program's icon (the red of its ring)" wait_until 10 tray_icon_centre
check "its menu has the tray menu's items, the F2 item ticked" f2_item_ticked
watcher=$(fake_tray_watcher)
check "a tray host's watcher appears: the icon leaves the top bar (one door only)" wait_until 5 not tray_icon_centre
kill "$watcher" 2>/dev/null
check "the watcher goes: the icon is back" wait_until 5 tray_icon_centre
door_choose 終了
rc=$(app_exit_code logon 10)
check "a click on the icon, then 終了(E), ends the program with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "and its icon leaves the top bar" wait_until 5 not tray_icon_centre
# The settings dialog, from a program started again: the nested shell passes an Xwayland dialog no
# click or key, so it stays open until the program ends.
new_home dialog '[TimeTenmetu]\r\nEnable=0\r\n'
app_start dialog
wait_until 15 hellos_at_least 2
wait_until 10 tray_icon_centre >/dev/null
door_choose 設定画面を開く
check "a click on the icon, then 設定画面を開く(S), opens the settings dialog" wait_until 5 window_shown 'クイルマークの設定'
kill_apps
check "the program killed with its dialog open: its icon leaves the top bar" wait_until 5 not tray_icon_centre

# Near the monitor's right and bottom edge the marker is flipped to the pointer's other side, where it
# lies under the pointer: a click there goes to the full-screen window beneath it.
case_begin flip_and_click_through
new_home edge '[TimeTenmetu]\r\nEnable=0\r\n'
app_start edge
wait_until 15 hellos_at_least 3
w=${KW_SIZE%x*}
h=${KW_SIZE#*x}
pointer_to $((w - 12)) $((h - 12))
sleep 1
key F2
# Flipped, it spans from 40 pixels left of (above) the pointer to 10 right of (below) it.
check "at the bottom-right corner it flashes left of and above the pointer" flashes_at $((w - 27)) $((h - 27))
pointer_to 300 300
target_log=$KW_WORK/click-target.log
(exec "$KW_CLICK_TARGET" >"$target_log" 2>&1) &
target_pid=$!
if wait_until 10 grep -q '^shown' "$target_log"; then
    # A person's first click on the new window gives it the focus.
    click_at 600 300
    sleep 0.5
    pointer_to $((w - 12)) $((h - 12))
    sleep 1
    key F2
    check "over a full-screen window the flipped marker flashes over the pointer" \
        wait_until 6 flash_colour_at $((w - 15)) $((h - 15))
    DISPLAY=$KW_X xdotool click 1
    check "a click on the marker reaches the window beneath at the pointer's place" \
        wait_until 3 grep -qx "press $((w - 12)) $((h - 12))" "$target_log"
else
    fail "the full-screen window beneath shows" "$(cat "$target_log")"
fi
kill "$target_pid" 2>/dev/null
pointer_to 300 300

# Over a window that sets no cursor the pointer is hidden: no idle flash there, one after it leaves.
case_begin hidden_pointer
kill_apps
new_home hidden '[TimeTenmetu]\r\nEnable=1\r\nTime=2\r\n'
app_start hidden
wait_until 15 hellos_at_least 4
(exec "$KW_CLICK_TARGET" --hide-cursor >"$target_log" 2>&1) &
target_pid=$!
wait_until 10 grep -q '^shown' "$target_log"
pointer_to 500 400
sleep 0.5
pointer_to 520 420
seen=$(flash_colours 555 455 5)
check "resting over the window without a cursor: no flash for 5 s (seen: $(echo $seen))" \
    bash -c "! echo '$seen' | grep -qxE '#FF0000|#008000|#0000FF'"
kill "$target_pid" 2>/dev/null
wait_until 5 not grep -q . /proc/"$target_pid"/status 2>/dev/null
pointer_to 500 400
sleep 0.5
pointer_to 520 420
check "with the window gone the idle flash shows beside the pointer" wait_until 6 flash_colour_at 555 455

# The extension switched off while the program runs (as the lock screen does) and on again.
case_begin extension_off_and_on
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Extensions.DisableExtension "$GN_UUID" >/dev/null
check "switched off, the marker goes at once" wait_until 2 dark_at 555 455
seen=$(flash_colours 555 455 4)
check "and no flash shows at rest for 4 s (seen: $(echo $seen))" bash -c "! echo '$seen' | grep -qxE '#FF0000|#008000|#0000FF'"
check "the program runs on" app_running hidden
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Extensions.EnableExtension "$GN_UUID" >/dev/null
check "switched on again, it says hello again" wait_until 10 hellos_at_least 5
pointer_to 500 400
sleep 0.5
pointer_to 520 420
check "and the idle flash is back" wait_until 6 flash_colour_at 555 455

# A killed program leaves no marker and no key taken.
case_begin killed
(DISPLAY=$KW_XW exec xev -event keyboard -name quillmark-xev >"$KW_WORK/xev.log" 2>&1) &
xev_pid=$!
wait_until 5 window_shown quillmark-xev >/dev/null
click_window quillmark-xev
sleep 1
pointer_to 500 400
sleep 0.5
pointer_to 520 420
wait_until 6 flash_colour_at 555 455
kill -9 "$(app_pid hidden)"
rm -f "$KW_WORK/hidden.pid"
check "killed while flashing: the marker goes" wait_until 3 dark_at 555 455
sleep 1
key F2
check "and F2 reaches the program in front again" wait_until 3 grep -q 'F2' "$KW_WORK/xev.log"
kill "$xev_pid" 2>/dev/null

gn_stop
trap - EXIT
echo "$KW_PASSED passed, $KW_FAILED failed"
[ "$KW_FAILED" = 0 ]
