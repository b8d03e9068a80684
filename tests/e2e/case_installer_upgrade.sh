#!/usr/bin/env bash
# Start at logon, upgrade and removal through the installer: the installed program registers itself
# with its menu's スタートアップに登録(&I); installing again while the program runs ends it (exit
# code 0), replaces the files, keeps that shortcut and writes the same uninstaller to the byte; the
# uninstaller ends the running copy and removes the files, the Start-menu entry, the registration and
# every Start-up shortcut to the installed program, and keeps Settei.ini to the byte.
. "$(dirname "$0")/lib.sh"
. "$E2E_LIB_DIR/release_lib.sh"
case_begin installer_upgrade

STARTUP=$(startup_folder)
LINK=$STARTUP/クイルマーク.lnk
QM_APP="$QM_INSTALL_WIN\\Quillmark.exe"
SETTINGS_SAVED=$E2E_DIR/logs/Settei.ini.before

require "the release is built (dist/)" release_present
require "the installer /S ends with exit code 0" run_setup setup /S

write_settings '[TimeTenmetu]\r\nTime=45\r\n; 手書きのメモ\r\n[KeyTenmetu]\r\nKey=5\r\n'
require "the installed program starts and shows its tray icon" start_and_wait_tray app
check "its menu offers $CAPTION_REGISTER" menu_reads 0 "$CAPTION_REGISTER"

wait_link() {
    local i
    for i in $(seq 1 50); do
        [ -f "$LINK" ] && return 0
        sleep 0.1
    done
    echo "no クイルマーク.lnk: $(ls -A "$STARTUP" 2>&1 | tr '\n' '|')"
    return 1
}
register_from_menu() { tray_choose i && wait_link; }
require "$CAPTION_REGISTER puts クイルマーク.lnk into the user's Start-up folder" register_from_menu
check "it opens the installed program in its folder (with \\)" link_points "$LINK" "$QM_APP" "$QM_INSTALL_WIN\\"

# ---------------------------------------------------------------- upgrade while it runs

# As an older installation would look: other texts, a longer executable, an older registration.
age_installation() {
    printf 'old\r\n' >"$(install_dir)/$QM_README" &&
        printf 'old\r\n' >"$(install_dir)/LICENSE.txt" &&
        printf 'old build' >>"$(install_dir)/Quillmark.exe" &&
        "$E2E_WINE64" reg add "$QM_UNINSTALL_KEY" /v DisplayVersion /d 1.10 /f >/dev/null 2>&1 &&
        [ "$(reg_value DisplayVersion)" = "REG_SZ 1.10" ]
}
require "the installation is made to look older" age_installation
cp "$(qm_settings_file)" "$SETTINGS_SAVED"
UNINSTALLER_SAVED=$E2E_DIR/logs/uninstall.exe.first
cp "$(install_dir)/uninstall.exe" "$UNINSTALLER_SAVED"
require "the installer /S, run while the program runs, ends with exit code 0" run_setup upgrade /S
rc=$(wait_app_exit app 5)
check "the running copy ended with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "the files are the release's again" installed_files_are_the_release
check "the registration reads version 1.20 again" [ "$(reg_value DisplayVersion)" = "REG_SZ 1.20" ]
check "Settei.ini is untouched" cmp "$SETTINGS_SAVED" "$(qm_settings_file)"
# The uninstaller is written at install time: a later install writes the same bytes.
check "the uninstaller the second install wrote is the first one's, byte for byte" \
    cmp "$UNINSTALLER_SAVED" "$(install_dir)/uninstall.exe"
check "the Start-up shortcut stays" link_points "$LINK" "$QM_APP" "$QM_INSTALL_WIN\\"

# ---------------------------------------------------------------- uninstall while it runs

require "the upgraded program starts and shows its tray icon" start_and_wait_tray app2
mkdir -p "$WINEPREFIX/drive_c/Tools"
cp "$(install_dir)/Quillmark.exe" "$WINEPREFIX/drive_c/Tools/Quillmark.exe"
make_links() {
    inspect mklnk "$(unix_to_win "$STARTUP")\\別名.lnk" 'C:\PROGRAM FILES\QUILLMARK\QUILLMARK.EXE' &&
        inspect mklnk "$(unix_to_win "$STARTUP")\\他のソフト.lnk" 'C:\windows\notepad.exe' &&
        inspect mklnk "$(unix_to_win "$STARTUP")\\Quillmark.lnk" 'C:\Tools\Quillmark.exe' &&
        ls -A "$STARTUP"
}
require "three more shortcuts in the Start-up folder: to the program in capitals, to Notepad, to another copy" \
    make_links
require "the uninstaller /S removes the install folder and the registration" run_uninstaller
rc=$(wait_app_exit app2 5)
check "the running copy ended with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "its tray icon is gone" tray_icon_gone
check "the Start-menu entry is gone" [ ! -e "$(start_menu_link)" ]
startup_left() {
    local left
    left=$(cd "$STARTUP" && ls -A | sort | tr '\n' ' ')
    [ "$left" = "Quillmark.lnk 他のソフト.lnk " ] || { echo "the Start-up folder holds: $left"; return 1; }
}
check "both shortcuts to the installed program are gone, the other two stay" startup_left
check "Settei.ini is still there with every byte" cmp "$SETTINGS_SAVED" "$(qm_settings_file)"

case_end
