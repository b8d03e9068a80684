#!/usr/bin/env bash
# The release's archives and checksums: each zip unpacks (with an extractor that honours the UTF-8
# flag) into one folder Quillmark with the program, the Japanese read-me and the licence; the texts are
# UTF-8 with a byte-order mark and CR LF; the programs are stripped Windows executables of their
# architecture; SHA256SUMS covers every file; the x86_64 program from the zip runs under Wine.
. "$(dirname "$0")/lib.sh"
. "$E2E_LIB_DIR/release_lib.sh"
case_begin release_files

require "the release is built (dist/)" release_present

dist_listing() {
    local got
    got=$(cd "$QM_DIST" && ls -A | LC_ALL=C sort | tr '\n' ' ')
    [ "$got" = "Quillmark-1.20-setup-x64.exe Quillmark-1.20-win32.zip Quillmark-1.20-win64.zip SHA256SUMS quillmark_1.20_amd64.deb " ] ||
        { echo "dist/ holds: $got"; return 1; }
}
check "dist/ holds the two zips, the installer, the Linux package and SHA256SUMS" dist_listing
checksums() {
    (cd "$QM_DIST" && sha256sum -c SHA256SUMS) || return 1
    [ "$(wc -l <"$QM_DIST/SHA256SUMS")" = 4 ] || { cat "$QM_DIST/SHA256SUMS"; return 1; }
}
check "SHA256SUMS lists and matches the four other files" checksums

# The names as stored, with the general-purpose flag bit 11 (UTF-8).
stored_names() {
    python3 - "$1" <<'EOF'
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    utf8 = bool(info.flag_bits & 0x800)
    if not info.filename.isascii() and not utf8:
        sys.exit(f"{info.filename} is stored without the UTF-8 flag")
    print(info.filename)
EOF
}

# unpacked_right ZIP ARCH_PATTERN : unpack with unzip and judge the folder.
unpacked_right() {
    local zip=$1 want_arch=$2 out names dir f
    out=$E2E_DIR/unpacked/$(basename "$zip" .zip)
    rm -rf "$out" && mkdir -p "$out"
    names=$(stored_names "$zip" | sort | tr '\n' '|') || { echo "$names"; return 1; }
    [ "$names" = "Quillmark/|Quillmark/LICENSE.txt|Quillmark/Quillmark.exe|Quillmark/$QM_README_EN|Quillmark/$QM_README|" ] ||
        { echo "entries: $names"; return 1; }
    LC_ALL=ja_JP.UTF-8 unzip -q "$zip" -d "$out" || return 1
    dir=$out/Quillmark
    [ "$(cd "$out" && ls -A)" = Quillmark ] || { echo "top level: $(ls -A "$out")"; return 1; }
    for f in "$QM_README" "$QM_README_EN" LICENSE.txt Quillmark.exe; do [ -f "$dir/$f" ] || { echo "no $f after unpacking"; return 1; }; done
    file -b "$dir/Quillmark.exe" | grep -q "$want_arch" || { echo "Quillmark.exe: $(file -b "$dir/Quillmark.exe")"; return 1; }
    if objdump -h "$dir/Quillmark.exe" 2>/dev/null | grep -q '\.debug'; then echo "debug sections left"; return 1; fi
    file -b "$dir/Quillmark.exe" | grep -q 'stripped' || { echo "not stripped: $(file -b "$dir/Quillmark.exe")"; return 1; }
    echo "$(basename "$zip"): $(stat -c %s "$dir/Quillmark.exe") bytes, $(file -b "$dir/Quillmark.exe")"
}
check "the x86_64 zip unpacks to Quillmark/ with the program, $QM_README and LICENSE.txt" \
    unpacked_right "$QM_ZIP64" 'PE32+ executable (GUI) x86-64'
check "the i686 zip unpacks to Quillmark/ with the program, $QM_README and LICENSE.txt" \
    unpacked_right "$QM_ZIP32" 'PE32 executable (GUI) Intel 80386'

# windows_text FILE : a byte-order mark, valid UTF-8, every line ended by CR LF.
windows_text() {
    python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
if not data.startswith(b"\xef\xbb\xbf"):
    sys.exit("no byte-order mark")
text = data[3:].decode("utf-8")
if not text.endswith("\r\n"):
    sys.exit("the last line has no CR LF")
if text.replace("\r\n", "").count("\n") or text.replace("\r\n", "").count("\r"):
    sys.exit("a line break other than CR LF")
print(f"{len(text.splitlines())} lines")
EOF
}
# readme_tells NAME TEXT... : the read-me NAME of the x86_64 archive is Windows text and says every TEXT.
readme_tells() {
    local f=$E2E_DIR/unpacked/Quillmark-1.20-win64/Quillmark/$1 text want
    shift
    windows_text "$f" || return 1
    text=$(tr -d '\r' <"$f")
    for want in "$@"; do
        printf '%s' "$text" | grep -qF -- "$want" || { echo "$(basename "$f") does not say: $want"; return 1; }
    done
}
check "the read-me is Windows text and tells what, how to start, the settings file, logon and removal" \
    readme_tells "$QM_README" 'クイルマーク Ver 1.20' 'Quillmark.exe をダブルクリック' \
    'ドキュメント\ユウナギ堂\QuillmarkData\Settei.ini' "$CAPTION_REGISTER" 'メニューから登録' 'アンインストール'
check "the English read-me $QM_README_EN tells the same in English, and how to choose the language" \
    readme_tells "$QM_README_EN" 'Quillmark Ver 1.20' 'Double-click Quillmark.exe' \
    'Documents\ユウナギ堂\QuillmarkData\Settei.ini' 'Add to Startup' 'Name=en' 'uninstall'
licence_is_mit() {
    local f=$E2E_DIR/unpacked/Quillmark-1.20-win32/Quillmark/LICENSE.txt
    windows_text "$f" || return 1
    root=$(cd "$E2E_LIB_DIR/../.." && pwd)
    [ "$(tail -c +4 "$f" | tr -d '\r')" = "$(cat "$root/LICENSE")" ] || { echo "LICENSE.txt is not the repository's LICENSE"; return 1; }
    grep -q '^MIT License' "$root/LICENSE"
}
check "LICENSE.txt is the repository's MIT licence as Windows text" licence_is_mit

installer_kind() {
    file -b "$QM_SETUP" | grep -q 'PE32+ executable (GUI) x86-64' || { file -b "$QM_SETUP"; return 1; }
}
check "the installer is an x86_64 Windows program" installer_kind

# ---------------------------------------------------------------- the x86_64 program from the zip

run_from_zip() {
    local target
    target=$WINEPREFIX/drive_c/ツール
    mkdir -p "$target" && cp -r "$E2E_DIR/unpacked/Quillmark-1.20-win64/Quillmark" "$target/"
    QM_APP='C:\ツール\Quillmark\Quillmark.exe'
}
require "the unpacked folder is copied to C:\\ツール" run_from_zip
require "the program from the zip starts and shows its tray icon" start_and_wait_tray app
end_from_menu() {
    local m
    m=$(tray_open_menu 3 0) || return 1
    menu_choose "$m" e
}
require "終了(&E) is chosen from its menu" end_from_menu
rc=$(wait_app_exit app 20)
check "it ends with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]

case_end
