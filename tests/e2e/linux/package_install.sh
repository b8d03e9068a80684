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
installed() { DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >"$E2E_DIR/logs/apt-install.log" 2>&1 || { tail -20 "$E2E_DIR/logs/apt-install.log"; return 1; }; }
if check "apt-get installs $(basename "$deb")" installed; then
    check "/usr/bin/quillmark is installed" [ -x /usr/bin/quillmark ]
    check "its menu entry is installed and valid" desktop-file-validate /usr/share/applications/quillmark.desktop
    check "its icon is in the hicolor theme" [ -f /usr/share/icons/hicolor/48x48/apps/quillmark.png ]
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
