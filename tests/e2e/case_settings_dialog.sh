#!/usr/bin/env bash
# The settings window: a left click on the tray icon opens it; its look (size, cream background,
# the lime time label, the three key groups); the time changed with the keyboard and a key with the
# mouse, saved by ＯＫ into Settei.ini and the tray menu; two equal keys refused with a message; Esc
# does nothing; the close button with unsaved edits asks whether to save (No drops, Yes saves).
. "$(dirname "$0")/lib.sh"
case_begin settings_dialog
require "program copied into the prefix" install_app
require "starts and shows its tray icon" start_and_wait_tray app

GROUP_SHOW='マウスポインタの位置を表示するキー'
GROUP_ON='マウス移動距離測定をONにするキー'
GROUP_OFF='マウス移動距離測定をOFFにするキー'
QM_CONFIRM_TITLE='確認'
SAVED_COPY=$E2E_DIR/logs/settings-dialog-saved.ini

# dialog_rows : the dialog's controls as tab-separated id, class, text, x, y, width, height, extras.
dialog_rows() {
    inspect dump "$QM_SETTINGS_TITLE" | sed -n '2,$p' |
        sed -n 's/^\(-\{0,1\}[0-9]*\) \([^ ]*\) "\(.*\)" \(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\)\(.*\)$/\1\t\2\t\3\t\4\t\5\t\6\t\7\t\8/p'
}

# group_radios GROUP_TITLE : "TEXT X Y W H CHECKED" of the radio buttons inside that group box, in
# the order of their creation.
group_radios() {
    dialog_rows | awk -F'\t' -v g="$1" '
        { n++; cls[n] = $2; txt[n] = $3; x[n] = $4; y[n] = $5; w[n] = $6; h[n] = $7; ex[n] = $8
          if ($2 == "Button" && $3 == g) { gx = $4; gy = $5; gw = $6; gh = $7; found = 1 } }
        END {
            if (!found) exit 1
            for (i = 1; i <= n; i++) {
                if (cls[i] != "Button" || ex[i] !~ /checked=/) continue
                if (x[i] < gx || y[i] < gy || x[i] + w[i] > gx + gw || y[i] + h[i] > gy + gh) continue
                c = ex[i]; sub(/.*checked=/, "", c); sub(/[^0-9].*$/, "", c)
                print txt[i], x[i], y[i], w[i], h[i], c
            }
        }'
}

# checked_key GROUP_TITLE : the texts of the checked radio buttons of that group (one a line).
checked_key() { group_radios "$1" | awk '$6 == 1 { print $1 }'; }

# control_centre TEXT : "X Y", the centre of the (first) dialog control labelled TEXT.
control_centre() {
    dialog_rows | awk -F'\t' -v t="$1" '$3 == t { print int($4 + $6 / 2), int($5 + $7 / 2); found = 1; exit }
        END { exit !found }'
}

# radio_centre GROUP_TITLE TEXT : "X Y", the centre of that group's radio button labelled TEXT.
radio_centre() {
    group_radios "$1" | awk -v t="$2" '$1 == t { print int($2 + $4 / 2), int($3 + $5 / 2); found = 1; exit }
        END { exit !found }'
}

# real_click X Y : move the pointer there and press the left button (no message faking).
real_click() {
    xdotool mousemove "$1" "$2" && sleep 0.15 && xdotool click 1 && sleep 0.3
}

click_radio() {
    local c
    c=$(radio_centre "$1" "$2") || { echo "no radio button $2 in the group $1"; return 1; }
    # shellcheck disable=SC2086
    real_click $c
}

click_button() {
    local c
    c=$(control_centre "$1") || { echo "no control $1"; return 1; }
    # shellcheck disable=SC2086
    real_click $c
}

# open_dialog : left click on the tray icon; sets DLG to the dialog's X window.
open_dialog() {
    DLG=""
    tray_click 1 0 || return 1
    DLG=$(wait_for_window "$QM_SETTINGS_TITLE" 10) || { inspect list; return 1; }
    pointer_off_tray
    sleep 0.3
}

# dialog_visible 1|0 : the Windows window's visibility as the inspector reports it.
dialog_visible() {
    local head
    head=$(inspect dump "$QM_SETTINGS_TITLE" | head -1)
    printf '%s' "$head" | grep -q " visible=$1" || { echo "dialog: $head"; return 1; }
}

dialog_hidden() {
    wait_window_gone "$QM_SETTINGS_TITLE" 5 || return 1
    dialog_visible 0
}

# shows_values SECONDS SHOW ON OFF : the slider, its label and the checked key of each group.
shows_values() {
    local pos label s o f
    pos=$(dialog_rows | awk -F'\t' '$2 == "msctls_trackbar32" { if (match($8, /pos=[0-9]+/)) print substr($8, RSTART + 4, RLENGTH - 4) }')
    label=$(dialog_rows | awk -F'\t' '$2 != "Button" && $3 ~ /^[0-9]+秒$/ { print $3 }')
    s=$(checked_key "$GROUP_SHOW" | paste -sd,)
    o=$(checked_key "$GROUP_ON" | paste -sd,)
    f=$(checked_key "$GROUP_OFF" | paste -sd,)
    [ "$pos" = "$1" ] && [ "$label" = "$1秒" ] && [ "$s" = "$2" ] && [ "$o" = "$3" ] && [ "$f" = "$4" ] || {
        echo "shown: slider pos=${pos:-?} label=${label:-?} keys $s / $o / $f; wanted $1, $1秒, $2 / $3 / $4"
        return 1
    }
    echo "slider $pos, label $label, keys $s / $o / $f"
}

# crop_window WINDOW FILE : a screenshot of one window only.
crop_window() {
    local g x y w h full=$E2E_DIR/logs/.full.png
    g=$(window_geometry "$1") || return 1
    read -r x y w h <<<"$g"
    screenshot "$full" && convert "$full" -crop "${w}x${h}+${x}+${y}" +repage "$2" 2>/dev/null
}

# box_says TITLE TEXT : a message box (#32770) titled TITLE shows TEXT.
box_says() {
    local head texts
    head=$(inspect dump "$1" | head -1)
    printf '%s' "$head" | grep -q ' #32770 ' && printf '%s' "$head" | grep -q ' visible=1' ||
        { echo "not a visible message box: $head"; return 1; }
    texts=$(dump_static_texts "$1")
    printf '%s\n' "$texts" | grep -qxF "$2" || { echo "texts of $1: $texts"; return 1; }
}

no_box() {
    local list t
    list=$(inspect list)
    for t in "$QM_TITLE" "$QM_CONFIRM_TITLE"; do
        ! printf '%s\n' "$list" | grep -F " #32770 \"$t\" " || return 1
    done
}

file_unchanged() {
    cmp -s "$SAVED_COPY" "$(qm_settings_file)" || {
        echo "Settei.ini changed: $(tr -d '\r' <"$(qm_settings_file)" 2>/dev/null | tr '\n' '|')"
        echo "before:             $(tr -d '\r' <"$SAVED_COPY" | tr '\n' '|')"
        return 1
    }
}

menu_reads() {
    local got
    got=$(menu_caption "$1")
    [ "$got" = "$2" ] || { echo "item $1 reads '$got', wanted '$2'"; return 1; }
}

# ---------------------------------------------------------------- opening and look

require "a left click on the tray icon shows a window titled $QM_SETTINGS_TITLE" open_dialog

client_size() {
    local r win client wx wy ww wh
    r=$(inspect rect "$QM_SETTINGS_TITLE")
    win=$(printf '%s' "$r" | sed -n 's/^window \([-0-9]*,[-0-9]* [0-9]*x[0-9]*\) client.*/\1/p')
    client=$(printf '%s' "$r" | sed -n 's/.* client [-0-9]*,[-0-9]* \([0-9]*x[0-9]*\) .*/\1/p')
    [ "$client" = 398x461 ] || { echo "rect: $r (client $client, wanted 398x461)"; return 1; }
    read -r wx wy ww wh <<<"$(window_geometry "$DLG")"
    [ "$win" = "$wx,$wy ${ww}x${wh}" ] || { echo "Windows rect $win, X window $wx,$wy ${ww}x${wh}"; return 1; }
    echo "client ${client}, frame $win"
}
check "the window's client area is 398x461 and its X window is the whole frame" client_size
check "the window is visible to Windows too" dialog_visible 1

SHOT=$E2E_SHOTS/settings-dialog.png
crop_window "$DLG" "$SHOT"
FULL=$E2E_SHOTS/settings-dialog-screen.png
screenshot "$FULL"

cream_background() {
    local r cx cy p px py c bad=0 share
    r=$(inspect rect "$QM_SETTINGS_TITLE")
    read -r cx cy <<<"$(printf '%s' "$r" | sed -n 's/.* client \([-0-9]*\),\([-0-9]*\) .*/\1 \2/p')"
    # free spots: the corners of the client area and the gap between the last group and the buttons
    for p in "3 3" "394 3" "200 405" "3 457" "394 457" "30 70" "380 290"; do
        read -r px py <<<"$p"
        c=$(screenshot_pixel $((cx + px)) $((cy + py)) "$FULL")
        [ "$c" = 255,251,240 ] || { echo "client pixel $px,$py is $c"; bad=1; }
    done
    share=$(convert "$FULL" -crop "398x461+$cx+$cy" +repage -fill black +opaque 'rgb(255,251,240)' \
        -fill white -opaque 'rgb(255,251,240)' -colorspace Gray -format '%[fx:round(100*mean)]' info: 2>/dev/null)
    [ "${share:-0}" -ge 70 ] || { echo "only ${share:-0} % of the client area is cream"; bad=1; }
    [ "$bad" = 0 ] && echo "${share} % of the client area is 255,251,240"
}
check "the background is cream (255,251,240)" cream_background

lime_label() {
    local row x y w h hist lime red
    row=$(dialog_rows | awk -F'\t' '$3 == "30秒"')
    [ -n "$row" ] || { echo "no control reading 30秒"; return 1; }
    read -r x y w h <<<"$(printf '%s' "$row" | awk -F'\t' '{ print $4, $5, $6, $7 }')"
    hist=$(convert "$FULL" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 -format %c histogram:info:- 2>/dev/null)
    lime=$(printf '%s\n' "$hist" | awk '/\(0,255,0\)/ { print $1 + 0 }')
    red=$(printf '%s\n' "$hist" | awk '/\(255,0,0\)/ { print $1 + 0 }')
    [ "$(screenshot_pixel $((x + 1)) $((y + 1)) "$FULL")" = 0,255,0 ] && [ "${lime:-0}" -ge $((w * h / 3)) ] &&
        [ "${red:-0}" -ge 40 ] || { echo "label ${w}x${h} at $x,$y: ${lime:-0} lime, ${red:-0} red pixels"; return 1; }
    echo "label ${w}x${h}: ${lime} lime, ${red} red pixels"
}
check "the 30秒 label is red text on lime" lime_label

texts_present() {
    local rows t bad=0
    rows=$(dialog_rows)
    for t in "30秒" "ＯＫ" "キャンセル" "$GROUP_SHOW" "$GROUP_ON" "$GROUP_OFF" \
        "マウス移動停止後位置を表示するまでの時間: "; do
        printf '%s\n' "$rows" | awk -F'\t' -v t="$t" '$3 == t { f = 1 } END { exit !f }' || { echo "no control reading '$t'"; bad=1; }
    done
    return $bad
}
check "the texts: 30秒, the time caption, ＯＫ, キャンセル and the three group titles" texts_present

slider_range() {
    local line
    line=$(dialog_rows | awk -F'\t' '$2 == "msctls_trackbar32"')
    printf '%s' "$line" | grep -q 'pos=30 min=10 max=600' || { echo "trackbar: $line"; return 1; }
}
check "the slider runs from 10 to 600 and stands at 30" slider_range

# F1..F12 in 3 rows and 4 columns, filled column by column: F1 F2 F3 down the first column.
group_layout() {
    local g bad=0 out
    for g in "$GROUP_SHOW" "$GROUP_ON" "$GROUP_OFF"; do
        out=$(group_radios "$g" | awk -v g="$g" '
            { t[NR - 1] = $1; x[NR - 1] = $2; y[NR - 1] = $3 }
            END {
                if (NR != 12) { print g ": " NR " radio buttons"; exit 1 }
                for (i = 0; i < 12; i++) {
                    if (t[i] != "F" (i + 1)) { print g ": item " i " reads " t[i]; exit 1 }
                    c = int(i / 3); r = i % 3
                    if (x[i] != x[c * 3]) { print g ": " t[i] " not in the column of " t[c * 3]; exit 1 }
                    if (y[i] != y[r]) { print g ": " t[i] " not in the row of " t[r]; exit 1 }
                }
                for (c = 1; c < 4; c++) if (x[c * 3] <= x[(c - 1) * 3]) { print g ": columns not left to right"; exit 1 }
                for (r = 1; r < 3; r++) if (y[r] <= y[r - 1]) { print g ": rows not top to bottom"; exit 1 }
            }') || { echo "$out"; bad=1; }
    done
    return $bad
}
check "each group holds F1..F12 in 3 rows x 4 columns, filled column by column" group_layout
check "first showing without Settei.ini: 30 s, keys F2 / F3 / F4" shows_values 30 F2 F3 F4

# ---------------------------------------------------------------- edit, ＯＫ

# The slider has the focus in the window that the title-bar click activates.
slider_right_3() {
    local bar
    activate_window "$DLG" || return 1
    xdotool windowfocus --sync "$DLG" 2>/dev/null
    for _ in 1 2 3; do
        xdotool key Right
        sleep 0.15
    done
    sleep 0.3
    bar=$(dialog_rows | awk -F'\t' '$2 == "msctls_trackbar32"')
    printf '%s' "$bar" | grep -q 'pos=33 ' || { echo "trackbar: $bar"; return 1; }
}
check "Right x3 on the focused slider moves it to 33" slider_right_3
label_33() {
    dialog_rows | awk -F'\t' '$3 == "33秒" { f = 1 } END { exit !f }' ||
        { dialog_rows | awk -F'\t' '$3 ~ /秒$/'; return 1; }
}
check "the label follows: 33秒" label_33

check "a real click on F5 of the first group" click_radio "$GROUP_SHOW" F5
check "F5 is now the show key, the other groups unchanged" shows_values 33 F5 F3 F4
crop_window "$DLG" "$E2E_SHOTS/settings-dialog-edited.png"

require "a real click on ＯＫ" click_button "ＯＫ"
check "ＯＫ hides the window" dialog_hidden
check "Settei.ini: [TimeTenmetu] Time=33" wait_settings TimeTenmetu Time 33 5
check "Settei.ini: [KeyTenmetu] Key=4" wait_settings KeyTenmetu Key 4 1
check "Settei.ini: [GetLength] ONKey=2" wait_settings GetLength ONKey 2 1
check "Settei.ini: [GetLength] OFFKey=3" wait_settings GetLength OFFKey 3 1
entries_in_order() {
    local got want
    want=$(printf '%s\n' '[TimeTenmetu]' Time=33 '[KeyTenmetu]' Key=4 '[GetLength]' ONKey=2 OFFKey=3)
    got=$(tr -d '\r' <"$(qm_settings_file)" | grep -E '^\[|^(Time|Key|ONKey|OFFKey)=')
    [ "$got" = "$want" ] || { echo "Settei.ini: $(tr -d '\r' <"$(qm_settings_file)" | tr '\n' '|')"; return 1; }
}
check "Settei.ini holds Time, Key, ONKey, OFFKey in that order under their sections" entries_in_order
check "the tray menu now reads マウス移動停止後33秒で位置を表示する(&T)" \
    menu_reads 3 'マウス移動停止後33秒で位置を表示する(&T)'
check "the tray menu now reads F5キーを押すと位置を表示する(&K)" menu_reads 4 'F5キーを押すと位置を表示する(&K)'
cp "$(qm_settings_file)" "$SAVED_COPY"

# ---------------------------------------------------------------- two equal keys

require "the tray icon opens the window again" open_dialog
check "reopened, it shows what was saved: 33 s, F5 / F3 / F4" shows_values 33 F5 F3 F4
check "a real click on F5 of the measuring-on group (the show key too)" click_radio "$GROUP_ON" F5
check "a real click on ＯＫ" click_button "ＯＫ"
box=$(wait_box "$QM_TITLE" 5)
if [ -n "$box" ]; then
    pass "ＯＫ with two equal keys shows a box titled $QM_TITLE"
    sleep 0.3
    screenshot "$E2E_SHOTS/duplicate-keys-box.png"
    check "the box says 各キーは別々のものを設定してください。" box_says "$QM_TITLE" '各キーは別々のものを設定してください。'
    press_key_focused Return "$box"
    check "Return dismisses the box" wait_box_gone "$QM_TITLE" 5
else
    fail "ＯＫ with two equal keys shows a box titled $QM_TITLE" "$(inspect list)"
fi
still_open() {
    [ -n "$(find_window_by_title "$QM_SETTINGS_TITLE")" ] || { echo "the window is not shown"; return 1; }
    dialog_visible 1
}
check "the window is still open after the message" still_open
check "Settei.ini is unchanged" file_unchanged
check "the edit is still shown: F5 / F5 / F4" shows_values 33 F5 F5 F4

# ---------------------------------------------------------------- Esc

press_key_focused Escape "$DLG"
sleep 1
check "Esc: the window stays open" still_open
check "Esc: no box appears" no_box
check "Esc: Settei.ini is unchanged" file_unchanged
check "Esc: the edits stay as they were" shows_values 33 F5 F5 F4

# ---------------------------------------------------------------- the close button with unsaved edits

# close_button WINDOW : a click on the close button Wine draws at the right end of the title bar.
close_button() {
    local g x y w h
    g=$(window_geometry "$1") || return 1
    read -r x y w h <<<"$g"
    real_click $((x + w - 14)) $((y + 11))
}

# ask_confirm HOW : close the window (button or alt+F4); sets CONFIRM to the question box.
ask_confirm() {
    CONFIRM=""
    if [ "$1" = button ]; then close_button "$DLG" || return 1; else press_key_focused alt+F4 "$DLG" || return 1; fi
    CONFIRM=$(wait_box "$QM_CONFIRM_TITLE" 5) || { inspect list; return 1; }
    sleep 0.3
}

confirm_box_texts() {
    local rows
    box_says "$QM_CONFIRM_TITLE" '設定が変更されていますが、保存しますか？' || return 1
    rows=$(inspect dump "$QM_CONFIRM_TITLE")
    printf '%s\n' "$rows" | grep -q '^[0-9]* Button "はい(&Y)" ' &&
        printf '%s\n' "$rows" | grep -q '^[0-9]* Button "いいえ(&N)" ' || { printf '%s\n' "$rows"; return 1; }
    [ "$(printf '%s\n' "$rows" | grep -c '^[0-9]* Button ')" = 2 ] || { printf '%s\n' "$rows"; return 1; }
}

if check "the close button with unsaved edits asks a question titled $QM_CONFIRM_TITLE" ask_confirm button; then
    screenshot "$E2E_SHOTS/confirm-box.png"
    check "the question reads 設定が変更されていますが、保存しますか？ with はい(&Y) and いいえ(&N)" confirm_box_texts
    press_key_focused n "$CONFIRM"
    check "n (いいえ) closes the question" wait_box_gone "$QM_CONFIRM_TITLE" 5
    check "No: the window is hidden" dialog_hidden
    check "No: Settei.ini is unchanged" file_unchanged
fi

require "the tray icon opens the window again after No" open_dialog
check "reopened after No, it shows the saved values again: 33 s, F5 / F3 / F4" shows_values 33 F5 F3 F4
if check "closing again (close button) asks again" ask_confirm button; then
    check "it is the same question" confirm_box_texts
    press_key_focused n "$CONFIRM"
    check "n closes the question" wait_box_gone "$QM_CONFIRM_TITLE" 5
    check "No again: the window is hidden" dialog_hidden
    check "No again: Settei.ini is unchanged" file_unchanged
fi

require "the tray icon opens the window once more" open_dialog
check "a real click on F6 of the measuring-off group (all keys distinct)" click_radio "$GROUP_OFF" F6
if check "Alt+F4 with unsaved edits asks the question" ask_confirm alt+F4; then
    press_key_focused y "$CONFIRM"
    check "y (はい) closes the question" wait_box_gone "$QM_CONFIRM_TITLE" 5
    check "Yes: no message about the keys" no_box
    check "Yes: the window is hidden" dialog_hidden
    check "Yes: Settei.ini has [GetLength] OFFKey=5" wait_settings GetLength OFFKey 5 5
    yes_kept_rest() {
        local got want
        want=$(printf '%s\n' '[TimeTenmetu]' Time=33 '[KeyTenmetu]' Key=4 '[GetLength]' ONKey=2 OFFKey=5)
        got=$(tr -d '\r' <"$(qm_settings_file)" | grep -E '^\[|^(Time|Key|ONKey|OFFKey)=')
        [ "$got" = "$want" ] || { echo "Settei.ini: $(tr -d '\r' <"$(qm_settings_file)" | tr '\n' '|')"; return 1; }
    }
    check "Yes: the other entries stay Time=33, Key=4, ONKey=2, in order" yes_kept_rest
fi
require "the tray icon opens the window after Yes" open_dialog
check "it shows what Yes saved: 33 s, F5 / F3 / F6" shows_values 33 F5 F3 F6
crop_window "$DLG" "$E2E_SHOTS/settings-dialog-final.png"

case_end
