#!/usr/bin/env bash
# The Debian package on this machine: apt-get installs dist/quillmark_1.20_amd64.deb with its
# dependencies, the installed /usr/bin/quillmark runs on Xvfb and docks its icon, the menu ends it,
# and apt-get removes the package again. Needs root (apt-get). Prints PASS/FAIL lines and
# "N passed, M failed" last, like the end-to-end runs.
set -uo pipefail
exec </dev/null
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/lib.sh"

deb=${1:-$root/dist/quillmark_1.20_amd64.deb}
apt=(apt-get -y -o DPkg::Lock::Timeout=300)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-deb.XXXXXX")
finish() {
    trap - EXIT INT TERM
    kill_apps
    stop_display
    dpkg-query -W quillmark >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove quillmark >/dev/null 2>&1
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT

e2e_init "$work"
E2E_CASE=package
E2E_CASE_PASSED=0
E2E_CASE_FAILED=0
[ -f "$deb" ] || { fail "the package exists ($deb; bash scripts/release.sh writes it)"; echo "0 passed, 1 failed"; exit 1; }
metainfo=/usr/share/metainfo/org.example.quillmark.metainfo.xml
# metainfo_valid : valid to the last pedantic hint; --no-net, as the home page is the maker's
# placeholder address and the tests run offline.
metainfo_valid() {
    local out
    out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || { echo "$out"; return 1; }
    echo "$out"
    ! grep -q '^[EWIP]: ' <<<"$out"
}
# metainfo_matches_package : the metainfo's launchable and binary are installed files, its newest
# release is the package's version, and the whole package passes appstreamcli validate-tree (which
# reads the metainfo together with the desktop entry it names).
metainfo_matches_package() {
    local said version tree
    said=$(python3 - "$metainfo" <<'EOF'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.findtext("launchable[@type='desktop-id']"), root.findtext("provides/binary"),
      root.find("releases/release").get("version"))
EOF
    ) || return 1
    read -r desktop binary release <<<"$said"
    version=$(dpkg-query -W -f='${Version}' quillmark)
    echo "launchable $desktop, binary $binary, release $release; package $version"
    [ -f "/usr/share/applications/$desktop" ] && [ -x "/usr/bin/$binary" ] && [ "$release" = "$version" ] || return 1
    tree=$work/unpacked
    dpkg-deb -x "$deb" "$tree" && appstreamcli validate-tree --pedantic --no-net "$tree"
}
installed() { DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >"$E2E_DIR/logs/apt-install.log" 2>&1 || { tail -20 "$E2E_DIR/logs/apt-install.log"; return 1; }; }
if check "apt-get installs $(basename "$deb")" installed; then
    check "/usr/bin/quillmark is installed" [ -x /usr/bin/quillmark ]
    check "its menu entry is installed and valid" desktop-file-validate /usr/share/applications/quillmark.desktop
    check "its icon is in the hicolor theme" [ -f /usr/share/icons/hicolor/48x48/apps/quillmark.png ]
    check "its AppStream metainfo passes appstreamcli validate --pedantic, not even a hint" metainfo_valid
    check "the metainfo launches the installed menu entry, provides the installed program, names this version" \
        metainfo_matches_package
    if start_display 1024x768x24 && start_desktop; then
        new_prefix package
        QM_APP=/usr/bin/quillmark
        if check "the installed program starts and docks its icon" start_and_wait_tray app; then
            screenshot "$root/out/package-installed-tray.png"
            menu=$(tray_open_menu 3) && menu_choose "$menu" e
            rc=$(wait_app_exit app 10)
            check "it ends through its menu with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
        fi
    else
        fail "a display with a tray"
    fi
    removed() { DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove quillmark >"$E2E_DIR/logs/apt-remove.log" 2>&1 && [ ! -e /usr/bin/quillmark ]; }
    check "apt-get removes the package and its program" removed
fi
echo "$E2E_CASE_PASSED passed, $E2E_CASE_FAILED failed"
[ "$E2E_CASE_FAILED" -eq 0 ]
