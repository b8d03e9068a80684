#!/usr/bin/env bash
# The installer and uninstaller with more than one user: /LOGON writes no Start-up shortcut (the program
# registers itself for whoever runs it); with the installed executable held open by a copy out of the
# uninstaller's reach, a silent removal ends with a non-zero exit code and keeps the files, uninstall.exe
# and the registration; once free, the removal takes the program's Start-up shortcut out of another
# profile listed under ProfileList as well, and leaves that profile's other shortcuts alone.
. "$(dirname "$0")/lib.sh"
. "$E2E_LIB_DIR/release_lib.sh"
case_begin installer_profiles

QM_APP="$QM_INSTALL_WIN\\Quillmark.exe"
# A second profile, named to sort after the prefix's own user (whom prefix_dir takes first).
OTHER_PROFILE_WIN='C:\users\zzsecond'
OTHER_STARTUP="$(win_to_unix "$OTHER_PROFILE_WIN")/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup"
PROFILE_KEY='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-21-1000-2000-3000-1001'

require "the release is built (dist/)" release_present
require "the installer /S /LOGON ends with exit code 0" run_setup setup /S /LOGON
check "the files are the release's" installed_files_are_the_release
check "/LOGON puts nothing into the installing user's Start-up folder" startup_folder_empty

second_profile() {
    mkdir -p "$OTHER_STARTUP" &&
        "$E2E_WINE64" reg add "$PROFILE_KEY" /v ProfileImagePath /t REG_EXPAND_SZ \
            /d '%SystemDrive%\users\zzsecond' /f >/dev/null 2>&1 &&
        inspect mklnk "$(unix_to_win "$OTHER_STARTUP")\\クイルマーク.lnk" "$QM_APP" &&
        inspect mklnk "$(unix_to_win "$OTHER_STARTUP")\\他のソフト.lnk" 'C:\windows\notepad.exe'
}
require "a second profile under ProfileList with クイルマーク.lnk and a shortcut to Notepad in its Start-up folder" \
    second_profile

# ---------------------------------------------------------------- executable held by another session's copy

hold_out=$E2E_DIR/logs/hold.out
: >"$hold_out"
holder=
hold_program() {
    local i
    timeout 60 "$E2E_WINE64" "$E2E_INSPECT_EXE" hold "$QM_APP" 50000 >"$hold_out" 2>&1 &
    holder=$!
    for i in $(seq 1 200); do
        grep -q '^held ' "$hold_out" && return 0
        sleep 0.05
    done
    echo "the executable could not be held: $(cat "$hold_out")"
    return 1
}
require "another process holds Quillmark.exe open (reading, sharing only reading)" hold_program
# In place (_?=, unquoted, as the last word) the uninstaller does not hand over to a copy in the
# temporary folder, so its exit code is the removal's.
require "the uninstaller /S runs in place" run_app_bg held_uninstall "$E2E_INSPECT_EXE" run \
    "\"$QM_INSTALL_WIN\\uninstall.exe\" /S _?=$QM_INSTALL_WIN"
rc=$(wait_app_exit held_uninstall 60)
check "it ends with a non-zero exit code (got '${rc:-still running}')" [ "${rc:-0}" != 0 ]
check "the registration stays" registration_present
check "the files and uninstall.exe stay" installed_files_are_the_release
check "the other profile's クイルマーク.lnk stays while the program cannot be removed" [ -f "$OTHER_STARTUP/クイルマーク.lnk" ]
let_go() { kill "$holder" && wait "$holder"; true; }
require "the holder lets go" let_go

# ---------------------------------------------------------------- removal once free

require "the uninstaller /S removes the install folder and the registration" run_uninstaller
other_profile_left() {
    local left
    left=$(cd "$OTHER_STARTUP" && ls -A | sort | tr '\n' ' ')
    [ "$left" = "他のソフト.lnk " ] || { echo "the second profile's Start-up folder holds: $left"; return 1; }
}
check "the second profile's クイルマーク.lnk is gone, its other shortcut stays" other_profile_left

case_end
