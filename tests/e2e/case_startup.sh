#!/usr/bin/env bash
# Start-up: after a start nothing shows but the tray icon and nothing is written; a second start
# only tells the user, in its notice box, and ends; the key fix-up in an existing Settei.ini.
. "$(dirname "$0")/lib.sh"
case_begin startup
require "program copied into the prefix" install_app

require "starts and shows its tray icon" start_and_wait_tray app
sleep 2
shot=$E2E_SHOTS/after-start.png
screenshot "$shot"

nothing_visible() {
    local g x y w h n
    g=$(window_geometry "$(tray_window)") || return 1
    read -r x y w h <<<"$g"
    n=$(region_nonblack "$shot" "$x,$y $((x + w - 1)),$((y + h - 1))")
    [ "$n" = 0 ] || { echo "$n non-black pixels outside the tray window ($shot)"; return 1; }
}
check "nothing but the tray window is on the screen 2 s after the start" nothing_visible

no_captioned_window() {
    local list mine
    list=$(inspect list) || { echo "wininspect list failed"; return 1; }
    mine=$(printf '%s\n' "$list" | awk -v exe="$E2E_APP_CLASS" 'tolower($3) == tolower(exe)')
    if printf '%s\n' "$mine" | grep -q ' caption'; then
        printf '%s\n' "$mine"
        return 1
    fi
}
check "no visible captioned window of the program" no_captioned_window

no_data_written() {
    local docs
    docs=$(prefix_dir documents)
    [ ! -e "$docs/ユウナギ堂" ] || { find "$docs/ユウナギ堂"; return 1; }
    [ -z "$(find "$WINEPREFIX/drive_c" -iname 'Settei.ini' 2>/dev/null)" ] || {
        find "$WINEPREFIX/drive_c" -iname 'Settei.ini'; return 1; }
}
check "no Settei.ini and no ユウナギ堂 folder after the start" no_data_written

# Wine ignores GDI scaling; on Windows it keeps the text of the DPI-unaware program sharp when scaled.
manifest_scaling() {
    python3 - "$QM_EXE" <<'PY'
import sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
start = data.find(b"<assembly")
end = data.find(b"</assembly>", start)
if start < 0 or end < 0:
    sys.exit("no manifest in the program")
root = ET.fromstring(data[start:end + len(b"</assembly>")])
settings = {e.tag.split("}")[1]: (e.text or "").strip() for e in root.iter() if e.tag.endswith(("}dpiAware", "}gdiScaling"))}
print(settings)
sys.exit(0 if settings == {"dpiAware": "false", "gdiScaling": "true"} else 1)
PY
}
check "the embedded manifest stays DPI-unaware and asks for GDI scaling" manifest_scaling

# A second copy.
start_app app2
box=$(wait_for_window "$QM_TITLE" 15)
if [ -n "$box" ]; then
    pass "a second start shows a box titled $QM_TITLE"
    sleep 0.3
    screenshot "$E2E_SHOTS/second-start-notice.png"
    notice_text() {
        local texts want
        texts=$(dump_static_texts "$QM_TITLE")
        want=$(printf '%s\n%s\n%s' '「クイルマーク」は既に起動しています。' \
            'タスクトレイのアイコンを右クリックすれば' 'メニューを表示できます。')
        # the three lines, in this order, as one text
        printf '%s\n' "$texts" | grep -A2 -xF '「クイルマーク」は既に起動しています。' | head -3 |
            diff <(printf '%s\n' "$want") - >/dev/null || { echo "texts: $texts"; return 1; }
    }
    check "the notice says it is running already, on three lines" notice_text
    notice_is_box() {
        inspect dump "$QM_TITLE" | head -1 | grep -q ' #32770 ' || { inspect dump "$QM_TITLE" | head -1; return 1; }
    }
    check "the notice is a message box (class #32770)" notice_is_box
    three_lines_tall() {
        # the static text shows three lines (each about 13 px of the Japanese UI font)
        local line h
        line=$(inspect dump "$QM_TITLE" | awk '$2 == "Static"' | grep 'クイルマーク」は既に')
        h=$(printf '%s' "$line" | sed -n 's/.* -\{0,1\}[0-9]*,-\{0,1\}[0-9]* [0-9]*x\([0-9]*\).*/\1/p')
        [ -n "$h" ] && [ "$h" -ge 36 ] || { echo "static control: $line"; return 1; }
    }
    check "the notice text is laid out on three lines" three_lines_tall
    press_key_focused Return "$box"
    rc=$(wait_app_exit app2 10)
    check "the second copy ends with exit code 0 after Return (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
    check "the notice box has gone" wait_window_gone "$QM_TITLE" 5
else
    fail "a second start shows a box titled $QM_TITLE" "$(inspect list)"
fi
check "the first copy still runs" app_running app
check "the first copy's tray icon is still there" tray_icon_present 0
check "still no Settei.ini after the second start" no_data_written

# The show key F3 (index 2) clashes with the default measuring on key: the start writes ONKey=1.
kill_apps
stop_prefix
write_settings '[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nONKey=4\r\n'
require "starts with a prepared Settei.ini" start_and_wait_tray app
check "Settei.ini holds ONKey=1 after the start" wait_settings GetLength ONKey 1 5
check "Settei.ini still holds Key=2" wait_settings KeyTenmetu Key 2 1
one_onkey() {
    local n
    n=$(grep -ci '^ONKey=' "$(qm_settings_file)")
    [ "$n" = 1 ] || { echo "$n ONKey lines: $(tr -d '\r' <"$(qm_settings_file)" | tr '\n' '|')"; return 1; }
}
check "the ONKey line was replaced in place, not added" one_onkey
crlf_kept() {
    local lines crlf
    lines=$(wc -l <"$(qm_settings_file)")
    crlf=$(grep -c $'\r$' "$(qm_settings_file)")
    [ "$lines" = "$crlf" ] || { echo "$crlf of $lines lines end in CR LF"; od -c "$(qm_settings_file)" | head; return 1; }
}
check "every line of Settei.ini still ends in CR LF" crlf_kept

case_end
