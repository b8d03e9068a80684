; The Windows installer and uninstaller, built on Linux by scripts/release.sh:
;   makensis -INPUTCHARSET UTF8 -DQM_PRODUCT_NSH=... -DQM_STAGE=... -DQM_OUTFILE=... quillmark.nsi
; QM_PRODUCT_NSH is the build's product.nsh (name, version, publisher, main window class), generated
; by CMake from the project; QM_STAGE holds Quillmark.exe, LICENSE.txt and the read-me as shipped.
;
; Command line: /S silent; /D=folder another install folder. /LOGON is accepted and ignored: the
; installer runs elevated, often under another account than the signed-in user, so it cannot tell whose
; Start-up folder to write; the program's own menu item registers it for whoever runs it. The
; uninstaller takes /S (and _?=folder to run in place); it ends with exit code 2 when files stay.

!include "${QM_PRODUCT_NSH}"
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${QM_PROJECT_NAME}"
!define UNINSTALLER "uninstall.exe"
!define README "はじめにお読みください.txt"
!define README_EN "ReadMe.txt"
!define LICENSE_FILE "LICENSE.txt"
; The Start-menu entry is named in the installer's language; an earlier install may have used the
; other name (earlier releases always used the Japanese one).
!define LINK_NAME_EN "${QM_PROJECT_NAME}.lnk"
!define LINK_NAME_JA "${QM_PRODUCT_NAME}.lnk"
!define PROFILE_LIST_KEY "SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList"
!define PROFILE_STARTUP "AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Startup"

; Shell-link COM object and the vtable slots used below.
!define CLSID_ShellLink "{00021401-0000-0000-C000-000000000046}"
!define IID_IShellLinkW "{000214F9-0000-0000-C000-000000000046}"
!define IID_IPersistFile "{0000010B-0000-0000-C000-000000000046}"
!define IUnknown_QueryInterface 0
!define IUnknown_Release 2
!define IShellLinkW_GetPath 3
!define IPersistFile_Load 5
!define SLGP_RAWPATH 4
!define CLSCTX_INPROC_SERVER 1

!define SYNCHRONIZE 0x00100000
!define WAIT_OBJECT_0 0
!define CLOSE_WAIT_MS 10000
!define CLOSE_ATTEMPTS 3
; Hidden, system and directory entries take no part in the start-up scan, as in the program's own.
!define SKIPPED_ATTRIBUTES 0x16

Name "$(ProductName)"
OutFile "${QM_OUTFILE}"
InstallDir "$PROGRAMFILES64\${QM_PROJECT_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "$(ProductName) ${QM_VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${QM_ICON}"
!define MUI_UNICON "${QM_ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${QM_STAGE}\${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the user's interface language where it has it, else the first one: English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString ProductName ${LANG_ENGLISH} "${QM_PROJECT_NAME}"
LangString ProductName ${LANG_JAPANESE} "${QM_PRODUCT_NAME}"
LangString LinkName ${LANG_ENGLISH} "${LINK_NAME_EN}"
LangString LinkName ${LANG_JAPANESE} "${LINK_NAME_JA}"
LangString FinishText ${LANG_ENGLISH} "${QM_PROJECT_NAME} has been installed.$\r$\n$\r$\nTo start it at logon, start ${QM_PROJECT_NAME} and choose $\"Add to Startup$\" in its menu in the notification area. It registers the user who started it."
LangString FinishText ${LANG_JAPANESE} "${QM_PRODUCT_NAME}のインストールが完了しました。$\r$\n$\r$\nログオン時に起動するには、${QM_PRODUCT_NAME}を起動して、タスクトレイのメニュー「スタートアップに登録(&&I)」を選んでください。起動したユーザーのスタートアップフォルダーに登録されます。"
LangString Closing ${LANG_ENGLISH} "Ending the running ${QM_PROJECT_NAME}..."
LangString Closing ${LANG_JAPANESE} "実行中の${QM_PRODUCT_NAME}を終了しています..."
LangString DoesNotEnd ${LANG_ENGLISH} "${QM_PROJECT_NAME} does not end. Close its open windows, then press Retry."
LangString DoesNotEnd ${LANG_JAPANESE} "${QM_PRODUCT_NAME}が終了しません。開いている画面を閉じてから「再試行」を押してください。"
LangString StoppedRunning ${LANG_ENGLISH} "Stopped: ${QM_PROJECT_NAME} is running."
LangString StoppedRunning ${LANG_JAPANESE} "${QM_PRODUCT_NAME}が実行中のため中止しました。"
LangString LogonIgnored ${LANG_ENGLISH} "/LOGON is not used. To start ${QM_PROJECT_NAME} at logon, choose $\"Add to Startup$\" in its menu."
LangString LogonIgnored ${LANG_JAPANESE} "/LOGON は使われません。ログオン時の起動は${QM_PRODUCT_NAME}のメニュー「スタートアップに登録(&I)」で登録してください。"
LangString RemovedFromStartup ${LANG_ENGLISH} "Removed from Startup: "
LangString RemovedFromStartup ${LANG_JAPANESE} "スタートアップから削除しました: "
LangString CannotDelete ${LANG_ENGLISH} "Cannot delete: "
LangString CannotDelete ${LANG_JAPANESE} "削除できません: "
LangString RunningElsewhere ${LANG_ENGLISH} "${QM_PROJECT_NAME} could not be removed: it is running, perhaps for another user. End it, then uninstall again."
LangString RunningElsewhere ${LANG_JAPANESE} "${QM_PRODUCT_NAME}が別のユーザーなどで実行中のため削除できませんでした。終了させてから、もう一度アンインストールしてください。"

VIProductVersion "${QM_VERSION}.0.0"
VIFileVersion "${QM_VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${QM_PRODUCT_NAME}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${QM_VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${QM_VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${QM_PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${QM_PRODUCT_NAME} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "${QM_COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${QM_PROJECT_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${QM_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${QM_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${QM_PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${QM_PROJECT_NAME} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${QM_COPYRIGHT}"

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
        DetailPrint "$(Closing)"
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
            "$(DoesNotEnd)" \
            /SD IDCANCEL IDRETRY retry
        Abort "$(StoppedRunning)"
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

; The stored target of a shell link, as the program's start-up scan reads it; empty when unreadable.
; In: $0 the link's path. Out: $1.
!macro DEFINE_SHORTCUT_TARGET PREFIX
Function ${PREFIX}ShortcutTarget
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
!macroend
!insertmacro DEFINE_SHORTCUT_TARGET ""
!insertmacro DEFINE_SHORTCUT_TARGET "un."

; Deletes the Start-menu entry named $R0 when it opens the executable $R1 (letter case aside).
!macro DEFINE_REMOVE_START_MENU_LINK PREFIX
Function ${PREFIX}RemoveStartMenuLink
    Push $0
    Push $1
    StrCpy $0 "$SMPROGRAMS\$R0"
    ${If} ${FileExists} "$0"
        Call ${PREFIX}ShortcutTarget
        ${If} $1 == "$R1"
            Delete "$0"
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_START_MENU_LINK ""
!insertmacro DEFINE_REMOVE_START_MENU_LINK "un."

; ---------------------------------------------------------------- installer

Function .onInit
    SetShellVarContext all
FunctionEnd

Function WriteRegistration
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "$(ProductName)"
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

; An upgrade in another language leaves one Start-menu entry: the other name's entry goes when it
; opens the program, where it is now or where the earlier install put it.
Function RemoveOtherLanguagesStartMenuLink
    Push $R0
    Push $R1
    Push $R2
    ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} "$(LinkName)" == "${LINK_NAME_EN}"
        StrCpy $R0 "${LINK_NAME_JA}"
    ${Else}
        StrCpy $R0 "${LINK_NAME_EN}"
    ${EndIf}
    StrCpy $R1 "$INSTDIR\${QM_EXE_NAME}"
    Call RemoveStartMenuLink
    ${If} $R2 != ""
        StrCpy $R1 "$R2\${QM_EXE_NAME}"
        Call RemoveStartMenuLink
    ${EndIf}
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

Section
    Call CloseRunningCopy
    SetOutPath "$INSTDIR"
    File "/oname=${QM_EXE_NAME}" "${QM_STAGE}\${QM_EXE_NAME}"
    File "/oname=${README}" "${QM_STAGE}\${README}"
    File "/oname=${README_EN}" "${QM_STAGE}\${README_EN}"
    File "/oname=${LICENSE_FILE}" "${QM_STAGE}\${LICENSE_FILE}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    Call RemoveOtherLanguagesStartMenuLink
    CreateShortcut "$SMPROGRAMS\$(LinkName)" "$INSTDIR\${QM_EXE_NAME}"
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/LOGON" $1
    ${IfNot} ${Errors}
        DetailPrint "$(LogonIgnored)"
    ${EndIf}
    Call WriteRegistration
SectionEnd

; ---------------------------------------------------------------- uninstaller

Function un.onInit
    SetShellVarContext all
FunctionEnd

; Every visible shortcut in one Start-up folder whose target is the installed executable (letter
; case aside), whatever its name. In: $R0 the folder.
Function un.RemoveStartUpShortcutsIn
    FindFirst $5 $6 "$R0\*.*"
    ${DoWhile} $6 != ""
        StrCpy $0 "$R0\$6"
        System::Call "kernel32::GetFileAttributesW(w r0) i .r7"
        IntOp $7 $7 & ${SKIPPED_ATTRIBUTES}
        ${If} $7 = 0
            Call un.ShortcutTarget
            ${If} $1 == "$INSTDIR\${QM_EXE_NAME}"
                Delete "$0"
                DetailPrint "$(RemovedFromStartup)$0"
            ${EndIf}
        ${EndIf}
        FindNext $5 $6
    ${Loop}
    FindClose $5
FunctionEnd

; The program registers itself in the Start-up folder of whoever runs it, which need not be the
; account running the uninstaller: every profile the system lists is visited, then the uninstalling
; user's own folder and the common one.
Function un.RemoveStartUpShortcuts
    Push $R0
    Push $R1
    Push $R2
    StrCpy $R1 0
    ${Do}
        EnumRegKey $R2 HKLM "${PROFILE_LIST_KEY}" $R1
        ${If} $R2 == ""
            ${Break}
        ${EndIf}
        IntOp $R1 $R1 + 1
        ReadRegStr $R0 HKLM "${PROFILE_LIST_KEY}\$R2" "ProfileImagePath"
        ${If} $R0 != ""
            ExpandEnvStrings $R0 $R0
            StrCpy $R0 "$R0\${PROFILE_STARTUP}"
            Call un.RemoveStartUpShortcutsIn
        ${EndIf}
    ${Loop}
    SetShellVarContext current
    StrCpy $R0 "$SMSTARTUP"
    Call un.RemoveStartUpShortcutsIn
    SetShellVarContext all
    StrCpy $R0 "$SMSTARTUP"
    Call un.RemoveStartUpShortcutsIn
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

; A copy running in another user's session is out of reach of WM_CLOSE and keeps the executable
; open. Then nothing is removed: the registration and uninstall.exe stay so that the removal can be
; run again once that copy has ended, and the uninstaller ends with exit code 2.
Function un.RemoveProgramFile
    Delete "$INSTDIR\${QM_EXE_NAME}"
    ${If} ${FileExists} "$INSTDIR\${QM_EXE_NAME}"
        DetailPrint "$(CannotDelete)$INSTDIR\${QM_EXE_NAME}"
        MessageBox MB_OK|MB_ICONEXCLAMATION \
            "$(RunningElsewhere)" \
            /SD IDOK
        SetErrorLevel 2
        Abort "$(StoppedRunning)"
    ${EndIf}
FunctionEnd

; The Start-menu entry under either language's name, whichever the install used.
Function un.RemoveStartMenuLinks
    Push $R0
    Push $R1
    StrCpy $R1 "$INSTDIR\${QM_EXE_NAME}"
    StrCpy $R0 "${LINK_NAME_EN}"
    Call un.RemoveStartMenuLink
    StrCpy $R0 "${LINK_NAME_JA}"
    Call un.RemoveStartMenuLink
    Pop $R1
    Pop $R0
FunctionEnd

Section "Uninstall"
    Call un.CloseRunningCopy
    Call un.RemoveProgramFile
    Call un.RemoveStartUpShortcuts
    Call un.RemoveStartMenuLinks
    Delete "$INSTDIR\${README}"
    Delete "$INSTDIR\${README_EN}"
    Delete "$INSTDIR\${LICENSE_FILE}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
