#!/usr/bin/env bash
# The installer, silent, into a fresh prefix: the program's files in Program Files\Quillmark, the
# Uninstall registration with its values, the Start-menu entry, nothing in the Start-up folder; the
# installed program starts with its tray icon, and WM_CLOSE to its main window (found by class name,
# as the installer finds it) ends it like 終了: exit code 0, icon gone.
. "$(dirname "$0")/lib.sh"
. "$E2E_LIB_DIR/release_lib.sh"
case_begin installer

require "the release is built (dist/)" release_present
require "Quillmark-1.20-setup-x64.exe /S ends with exit code 0" run_setup setup /S
check "Quillmark.exe, the read-me and LICENSE.txt are the release's, with uninstall.exe beside them" \
    installed_files_are_the_release

registration_values() {
    local name want got bad=0
    while IFS='|' read -r name want; do
        got=$(reg_value "$name")
        if [ "$got" = "$want" ]; then echo "$name: $got"; else echo "$name: '$got', wanted '$want'"; bad=1; fi
    done <<EOF
DisplayName|REG_SZ クイルマーク
DisplayVersion|REG_SZ 1.20
Publisher|REG_SZ ユウナギ堂
InstallLocation|REG_SZ $QM_INSTALL_WIN
DisplayIcon|REG_SZ $QM_INSTALL_WIN\\Quillmark.exe,0
UninstallString|REG_SZ "$QM_INSTALL_WIN\\uninstall.exe"
QuietUninstallString|REG_SZ "$QM_INSTALL_WIN\\uninstall.exe" /S
EOF
    return "$bad"
}
check "the Uninstall key names the program, version 1.20, publisher, location, icon and uninstaller" \
    registration_values

estimated_size() {
    local got bytes
    got=$(reg_value EstimatedSize) || { echo "no EstimatedSize"; return 1; }
    bytes=$(du -b --apparent-size -s "$(install_dir)" | awk '{ print $1 }')
    bytes=$((bytes - $(stat -c %s "$(install_dir)")))   # the folder entry itself is no file
    [ "${got%% *}" = REG_DWORD ] && [ $((${got#* })) -eq $((bytes / 1024)) ] || {
        echo "EstimatedSize $got; the installed files take $bytes bytes"
        return 1
    }
    echo "EstimatedSize $((${got#* })) KB"
}
check "its EstimatedSize is the installed files' size in KB" estimated_size

check "the Start-menu entry クイルマーク opens the installed program" \
    link_points "$(start_menu_link)" "$QM_INSTALL_WIN\\Quillmark.exe" "$QM_INSTALL_WIN"

check "nothing goes into the Start-up folder" startup_folder_empty

QM_APP="$QM_INSTALL_WIN\\Quillmark.exe"
require "the installed program starts and shows its tray icon" start_and_wait_tray app
check "its menu offers $CAPTION_REGISTER" menu_reads 0 "$CAPTION_REGISTER"

require "a WM_CLOSE is posted to the window of class $QM_MAIN_WINDOW_CLASS" inspect close "$QM_MAIN_WINDOW_CLASS"
rc=$(wait_app_exit app 20)
check "the program ends with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "its tray icon is gone" tray_icon_gone
no_main_window() { ! inspect close "$QM_MAIN_WINDOW_CLASS"; }
check "no window of class $QM_MAIN_WINDOW_CLASS is left" no_main_window

case_end
