; The Windows installer and uninstaller, built on Linux by scripts/release.sh:
;   makensis -INPUTCHARSET UTF8 -DQM_PRODUCT_NSH=... -DQM_STAGE=... -DQM_OUTFILE=... quillmark.nsi
; QM_PRODUCT_NSH is the build's product.nsh (name, version, publisher, main window class), generated
; by CMake from the project; QM_STAGE holds Quillmark.exe, LICENSE.txt and the read-me as shipped.
;
; Command line: /S silent; /LOGON also starts the program at logon (the option page's check box);
; /D=folder another install folder. The uninstaller takes /S.

!include "${QM_PRODUCT_NSH}"
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${QM_PROJECT_NAME}"
!define UNINSTALLER "uninstall.exe"
!define README "はじめにお読みください.txt"
!define LICENSE_FILE "LICENSE.txt"
!define LINK_NAME "${QM_PRODUCT_NAME}.lnk"

; Shell-link COM object and the vtable slots used below.
!define CLSID_ShellLink "{00021401-0000-0000-C000-000000000046}"
!define IID_IShellLinkW "{000214F9-0000-0000-C000-000000000046}"
!define IID_IPersistFile "{0000010B-0000-0000-C000-000000000046}"
!define IUnknown_QueryInterface 0
!define IUnknown_Release 2
!define IShellLinkW_GetPath 3
!define IShellLinkW_SetWorkingDirectory 9
!define IShellLinkW_SetPath 20
!define IPersistFile_Load 5
!define IPersistFile_Save 6
!define SLGP_RAWPATH 4
!define CLSCTX_INPROC_SERVER 1

!define SYNCHRONIZE 0x00100000
!define WAIT_OBJECT_0 0
!define CLOSE_WAIT_MS 10000
!define CLOSE_ATTEMPTS 3
; Hidden, system and directory entries take no part in the start-up scan, as in the program's own.
!define SKIPPED_ATTRIBUTES 0x16

Name "${QM_PRODUCT_NAME}"
OutFile "${QM_OUTFILE}"
InstallDir "$PROGRAMFILES64\${QM_PROJECT_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${QM_PRODUCT_NAME} ${QM_VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${QM_ICON}"
!define MUI_UNICON "${QM_ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${QM_STAGE}\${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
Page custom LogonPageCreate LogonPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${QM_VERSION}.0.0"
VIFileVersion "${QM_VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${QM_PRODUCT_NAME}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${QM_VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${QM_VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${QM_PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${QM_PRODUCT_NAME} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "${QM_COPYRIGHT}"

Var StartAtLogon
Var LogonCheckBox

; ---------------------------------------------------------------- ending a running copy

; The program ends as its menu's 終了 ends it when its hidden main window receives WM_CLOSE. Each
; copy found is asked to close and awaited, so that its executable can be replaced or removed.
!macro DEFINE_CLOSE_RUNNING_COPY PREFIX
Function ${PREFIX}CloseRunningCopy
    Push $0
    Push $1
    Push $2
    Push $3
    StrCpy $3 0
    next:
        FindWindow $0 "${QM_MAIN_WINDOW_CLASS}"
        StrCmp $0 0 done
        IntOp $3 $3 + 1
        IntCmp $3 ${CLOSE_ATTEMPTS} 0 0 ask
        DetailPrint "実行中の${QM_PRODUCT_NAME}を終了しています..."
        System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1) i"
        System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2"
        System::Call "user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)"
        ${If} $2 P<> 0
            System::Call "kernel32::WaitForSingleObject(p r2, i ${CLOSE_WAIT_MS}) i .r1"
            System::Call "kernel32::CloseHandle(p r2)"
        ${Else}
            Sleep 1000
        ${EndIf}
        Goto next
    ask:
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${QM_PRODUCT_NAME}が終了しません。開いている画面を閉じてから「再試行」を押してください。" \
            /SD IDCANCEL IDRETRY retry
        Abort "${QM_PRODUCT_NAME}が実行中のため中止しました。"
    retry:
        StrCpy $3 0
        Goto next
    done:
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_RUNNING_COPY ""
!insertmacro DEFINE_CLOSE_RUNNING_COPY "un."

; ---------------------------------------------------------------- installer

Function .onInit
    SetShellVarContext all
    StrCpy $StartAtLogon 0
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/LOGON" $1
    ${IfNot} ${Errors}
        StrCpy $StartAtLogon 1
    ${EndIf}
FunctionEnd

Function LogonPageCreate
    !insertmacro MUI_HEADER_TEXT "追加の設定" "${QM_PRODUCT_NAME}の起動方法を選んでください。"
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    ${NSD_CreateCheckbox} 0 0 100% 12u "ログオン時に起動する"
    Pop $LogonCheckBox
    ${If} $StartAtLogon == 1
        ${NSD_Check} $LogonCheckBox
    ${EndIf}
    ${NSD_CreateLabel} 0 20u 100% 36u "選ぶと、スタートアップフォルダーに「${LINK_NAME}」を作ります。$\r$\n後からタスクトレイのメニュー「スタートアップから削除(&&I)」で取り消せます。"
    Pop $0
    nsDialogs::Show
FunctionEnd

Function LogonPageLeave
    ${NSD_GetState} $LogonCheckBox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $StartAtLogon 1
    ${Else}
        StrCpy $StartAtLogon 0
    ${EndIf}
FunctionEnd

; The shortcut the program's own スタートアップに登録 makes: "クイルマーク.lnk" in the installing
; user's Start-up folder, the executable as target, its folder with a trailing "\" as working
; directory. CreateShortcut would drop that backslash, so the shell-link object is used directly.
Function CreateStartUpShortcut
    SetShellVarContext current
    CreateDirectory "$SMSTARTUP"
    StrCpy $3 "$SMSTARTUP\${LINK_NAME}"
    System::Call "ole32::CoCreateInstance(g '${CLSID_ShellLink}', p 0, i ${CLSCTX_INPROC_SERVER}, g '${IID_IShellLinkW}', *p .r0) i .r1"
    ${If} $1 != 0
        DetailPrint "スタートアップに登録できませんでした。"
        Goto done
    ${EndIf}
    System::Call "$0->${IShellLinkW_SetPath}(w '$INSTDIR\${QM_EXE_NAME}')"
    System::Call "$0->${IShellLinkW_SetWorkingDirectory}(w '$INSTDIR\')"
    System::Call "$0->${IUnknown_QueryInterface}(g '${IID_IPersistFile}', *p .r2) i .r1"
    ${If} $1 == 0
        System::Call "$2->${IPersistFile_Save}(w r3, i 0) i .r1"
        System::Call "$2->${IUnknown_Release}()"
    ${EndIf}
    System::Call "$0->${IUnknown_Release}()"
    ${If} $1 == 0
        DetailPrint "スタートアップに登録しました: $3"
    ${Else}
        DetailPrint "スタートアップに登録できませんでした。"
    ${EndIf}
    done:
    SetShellVarContext all
FunctionEnd

Function WriteRegistration
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${QM_PRODUCT_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${QM_VERSION}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${QM_VERSION_MAJOR}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${QM_VERSION_MINOR}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${QM_PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${QM_EXE_NAME},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

Section
    Call CloseRunningCopy
    SetOutPath "$INSTDIR"
    File "/oname=${QM_EXE_NAME}" "${QM_STAGE}\${QM_EXE_NAME}"
    File "/oname=${README}" "${QM_STAGE}\${README}"
    File "/oname=${LICENSE_FILE}" "${QM_STAGE}\${LICENSE_FILE}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${LINK_NAME}" "$INSTDIR\${QM_EXE_NAME}"
    ${If} $StartAtLogon == 1
        Call CreateStartUpShortcut
    ${EndIf}
    Call WriteRegistration
SectionEnd

; ---------------------------------------------------------------- uninstaller

Function un.onInit
    SetShellVarContext all
FunctionEnd

; The stored target of a shell link, as the program's start-up scan reads it; empty when unreadable.
; In: $0 the link's path. Out: $1.
Function un.ShortcutTarget
    Push $2
    Push $3
    Push $4
    StrCpy $1 ""
    System::Call "ole32::CoCreateInstance(g '${CLSID_ShellLink}', p 0, i ${CLSCTX_INPROC_SERVER}, g '${IID_IShellLinkW}', *p .r2) i .r4"
    StrCmp $4 0 0 done
    System::Call "$2->${IUnknown_QueryInterface}(g '${IID_IPersistFile}', *p .r3) i .r4"
    ${If} $4 == 0
        System::Call "$3->${IPersistFile_Load}(w r0, i 0) i .r4"
        ${If} $4 == 0
            System::Call "$2->${IShellLinkW_GetPath}(w .r1, i ${NSIS_MAX_STRLEN}, p 0, i ${SLGP_RAWPATH})"
        ${EndIf}
        System::Call "$3->${IUnknown_Release}()"
    ${EndIf}
    System::Call "$2->${IUnknown_Release}()"
    done:
    Pop $4
    Pop $3
    Pop $2
FunctionEnd

; Every visible shortcut in the user's Start-up folder whose target is the installed executable
; (letter case aside), whatever its name.
Function un.RemoveStartUpShortcuts
    SetShellVarContext current
    FindFirst $5 $6 "$SMSTARTUP\*.*"
    ${DoWhile} $6 != ""
        StrCpy $0 "$SMSTARTUP\$6"
        System::Call "kernel32::GetFileAttributesW(w r0) i .r7"
        IntOp $7 $7 & ${SKIPPED_ATTRIBUTES}
        ${If} $7 = 0
            Call un.ShortcutTarget
            ${If} $1 == "$INSTDIR\${QM_EXE_NAME}"
                Delete "$0"
                DetailPrint "スタートアップから削除しました: $0"
            ${EndIf}
        ${EndIf}
        FindNext $5 $6
    ${Loop}
    FindClose $5
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    Call un.CloseRunningCopy
    Call un.RemoveStartUpShortcuts
    Delete "$SMPROGRAMS\${LINK_NAME}"
    Delete "$INSTDIR\${QM_EXE_NAME}"
    Delete "$INSTDIR\${README}"
    Delete "$INSTDIR\${LICENSE_FILE}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
