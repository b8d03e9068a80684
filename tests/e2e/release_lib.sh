# Helpers for the cases on the release (dist/ from scripts/release.sh): the archives, the installer and
# the uninstaller. Sourced by those case files after lib.sh.

QM_DIST=${QM_DIST:-$(cd "$E2E_LIB_DIR/../.." && pwd)/dist}
QM_RELEASE_VERSION='1.20'
QM_SETUP=$QM_DIST/Quillmark-$QM_RELEASE_VERSION-setup-x64.exe
QM_ZIP64=$QM_DIST/Quillmark-$QM_RELEASE_VERSION-win64.zip
QM_ZIP32=$QM_DIST/Quillmark-$QM_RELEASE_VERSION-win32.zip
QM_README='はじめにお読みください.txt'
QM_README_EN='ReadMe.txt'
QM_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmark'
QM_MAIN_WINDOW_CLASS='QuillmarkMainWindow'
CAPTION_REGISTER='スタートアップに登録(&I)'
CAPTION_UNREGISTER='スタートアップから削除(&I)'

release_present() {
    local f
    for f in "$QM_SETUP" "$QM_ZIP64" "$QM_ZIP32" "$QM_DIST/SHA256SUMS"; do
        [ -f "$f" ] || { echo "missing $f: run bash scripts/release.sh first"; return 1; }
    done
}

install_dir() { win_to_unix "$QM_INSTALL_WIN"; }
start_menu_folder() { echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"; }
# start_menu_link [NAME] : the Start-menu entry NAME (the Japanese installer's by default).
start_menu_link() { echo "$(start_menu_folder)/${1:-クイルマーク}.lnk"; }
startup_folder() { prefix_dir startup; }

# startup_folder_empty : nothing in the user's Start-up folder.
startup_folder_empty() {
    local d
    d=$(startup_folder)
    [ -z "$(ls -A "$d" 2>/dev/null)" ] || { echo "the Start-up folder holds: $(ls -A "$d" | tr '\n' '|')"; return 1; }
}

# run_setup NAME ARGS... : run the installer with ARGS and wait for its end; fails unless it ends with 0.
# Prints how long it took.
run_setup() {
    local name=$1 t0 rc
    shift
    t0=$(_e2e_ms)
    run_app_bg "$name" "$QM_SETUP" "$@" || return 1
    rc=$(wait_app_exit "$name" 120) || return 1
    echo "installer $* took $(($(_e2e_ms) - t0)) ms, exit code $rc"
    [ "$rc" = 0 ]
}

# run_uninstaller : the installed uninstaller with /S. It hands over to a copy of itself in the temporary
# folder and returns at once, so the end is the install folder and the registration being gone.
run_uninstaller() {
    local t0 i
    t0=$(_e2e_ms)
    run_app_bg uninstall "$(install_dir)/uninstall.exe" /S || return 1
    for i in $(seq 1 600); do
        if [ ! -e "$(install_dir)" ] && ! registration_present; then
            echo "uninstaller /S took $(($(_e2e_ms) - t0)) ms"
            return 0
        fi
        sleep 0.1
    done
    echo "after 60 s: $(ls -A "$(install_dir)" 2>&1 | tr '\n' '|'); registered: $(registration_present && echo yes || echo no)"
    return 1
}

registration_present() { "$E2E_WINE64" reg query "$QM_UNINSTALL_KEY" >/dev/null 2>&1; }

# reg_value NAME : "TYPE DATA" of one value of the Uninstall key (reg prints code page 932).
reg_value() {
    "$E2E_WINE64" reg query "$QM_UNINSTALL_KEY" /v "$1" 2>/dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r' |
        awk -v n="$1" '$1 == n { sub(/^[ \t]*[^ \t]+[ \t]+/, ""); t = $1; sub(/^[^ \t]+[ \t]+/, ""); print t, $0; f = 1 }
            END { exit !f }'
}

# in_japanese COMMAND... : COMMAND run as on a Japanese Windows (Wine takes the language from the locale
# each program starts under).
in_japanese() { LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@"; }

# uninstall_entries : the name of every entry of Apps & features that is the program's (an Uninstall key
# whose DisplayName is either name), one a line. reg runs in Japanese, so that its code page 932
# output carries both names.
uninstall_entries() {
    in_japanese "$E2E_WINE64" reg query "${QM_UNINSTALL_KEY%\*}" /s /v DisplayName 2>/dev/null |
        iconv -f CP932 -t UTF-8 | tr -d '\r' |
        awk '$1 == "DisplayName" && ($3 == "Quillmark" || $3 == "クイルマーク") { print $3 }'
}

# start_menu_entries : the shell links in the Start menu's Programs folder, one a line.
start_menu_entries() { (cd "$(start_menu_folder)" && ls -A -- *.lnk 2>/dev/null); }

# zip_member ZIP NAME : one file of an archive, to stdout.
zip_member() { unzip -p "$1" "$2"; }

# same_as_release FILE NAME : FILE holds the bytes of Quillmark/NAME in the x86_64 archive.
same_as_release() {
    cmp -s "$1" <(zip_member "$QM_ZIP64" "Quillmark/$2") || { echo "$1 differs from Quillmark/$2 of the release"; return 1; }
}

installed_files_are_the_release() {
    local f
    for f in Quillmark.exe "$QM_README" "$QM_README_EN" LICENSE.txt; do
        same_as_release "$(install_dir)/$f" "$f" || return 1
    done
    [ -f "$(install_dir)/uninstall.exe" ] || { echo "no uninstall.exe"; return 1; }
}

# menu_reads INDEX TEXT : the tray menu's item INDEX reads TEXT.
menu_reads() {
    local got
    got=$(menu_caption "$1")
    [ "$got" = "$2" ] || { echo "item $1 reads '$got', wanted '$2'"; return 1; }
}

# link_points LINK_UNIX TARGET WORKDIR : the shell link's target and working folder, read through the shell.
link_points() {
    local win target workdir
    win=$(unix_to_win "$1")
    [ -f "$1" ] || { echo "no $1"; return 1; }
    target=$(link_field "$win" target)
    workdir=$(link_field "$win" workdir)
    [ "$target" = "$2" ] && [ "$workdir" = "$3" ] || {
        echo "target '$target' working folder '$workdir'; wanted '$2' and '$3'"
        return 1
    }
}

# ---------------------------------------------------------------- the installer's pages

# setup_title : the title of the installer's window (it changes from page to page).
setup_title() {
    inspect list | awk -F'"' -v exe="$(basename "$QM_SETUP") #32770" 'index($0, exe) { print $2; exit }'
}

# wait_control TEXT [TIMEOUT_S] : a shown control of the installer's window reading TEXT; prints its line.
wait_control() {
    local i title line
    for i in $(seq 1 $((${2:-10} * 10))); do
        title=$(setup_title)
        if [ -n "$title" ]; then
            line=$(inspect dump "$title" | grep -v ' hidden' | grep -F "\"$1\"" | head -1)
            [ -n "$line" ] && { echo "$line"; return 0; }
        fi
        sleep 0.1
    done
    echo "no control '$1'; the window '$title' shows:"
    inspect dump "$title" | grep -v ' hidden'
    return 1
}

# press TEXT : press the installer's button reading TEXT once it is shown.
press() { wait_control "$1" >/dev/null && inspect click "$(setup_title)" "$1"; }
