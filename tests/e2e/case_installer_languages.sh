#!/usr/bin/env bash
# The installer names its Start-menu entry and its entry in Apps & features in its own language, and an
# install in the other language finds what an earlier one left: on an English Windows that had the
# program installed in Japanese (as every earlier release named it: クイルマーク.lnk, DisplayName
# クイルマーク), the English installer leaves one Start-menu entry, Quillmark, and one entry in Apps &
# features, Quillmark; the uninstaller finds the entry whichever name it has; installing in Japanese
# over the English install turns both names back.
. "$(dirname "$0")/lib.sh"
. "$E2E_LIB_DIR/release_lib.sh"
case_begin installer_languages
require "a prefix made under the English locale" english_prefix installer-languages
QM_APP="$QM_INSTALL_WIN\\Quillmark.exe"

# names_are LINK DISPLAYNAME : the Start menu holds only LINK.lnk, opening the installed program, and
# Apps & features lists the program once, as DISPLAYNAME.
names_are() {
    local links entries
    links=$(start_menu_entries | tr '\n' ' ')
    entries=$(uninstall_entries | tr '\n' ' ')
    echo "Start menu: ${links:-nothing}; Apps & features: ${entries:-nothing}"
    [ "$links" = "$1.lnk " ] && [ "$entries" = "$2 " ] || return 1
    link_points "$(start_menu_link "$1")" "$QM_APP" "$QM_INSTALL_WIN"
}
nothing_left() {
    local links entries
    links=$(start_menu_entries | tr '\n' ' ')
    entries=$(uninstall_entries | tr '\n' ' ')
    [ -z "$links" ] && [ -z "$entries" ] || { echo "Start menu: $links; Apps & features: $entries"; return 1; }
}

require "the release is built (dist/)" release_present
require "installed in Japanese (/S)" in_japanese run_setup setup-ja /S
check "as earlier releases did: クイルマーク in the Start menu and in Apps & features" names_are クイルマーク クイルマーク

require "installed again in English (/S)" run_setup setup-en /S
check "one Start-menu entry and one entry in Apps & features, both Quillmark" names_are Quillmark Quillmark
check "the files are the release's" installed_files_are_the_release

require "installed again in Japanese (/S)" in_japanese run_setup setup-ja2 /S
check "one of each again, both クイルマーク" names_are クイルマーク クイルマーク

require "the uninstaller, run in English, removes the install folder and the registration" run_uninstaller
check "the Japanese-named Start-menu entry is gone too, and nothing is listed" nothing_left

case_end
