#!/usr/bin/env bash
# Installs what building and testing Quillmark needs on Debian 12, as root. Safe to run again:
# when every package is there already it only checks, in well under a second.
# No i386 architecture: only the 64-bit Wine loader runs on these machines.
set -euo pipefail

packages=(
    cmake ninja-build g++ libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools
    wine64 xvfb xdotool imagemagick x11-utils
    locales fonts-ipafont-gothic python3
    nsis unzip
    qt6-base-dev qt6-translations-l10n libx11-dev libxcb1-dev libxfixes-dev libxext-dev libxi-dev libxrandr-dev libxss-dev
    libwayland-dev wayland-protocols
    openbox trayer xterm x11-xserver-utils dbus-daemon dbus-bin desktop-file-utils lintian file dpkg-dev
    appstream diffoscope-minimal
    at-spi2-core python3-pyatspi
    tigervnc-standalone-server
)
# The XFCE session, LXQt's panel and the Wayland compositors of the end-to-end run (KWin nested in Xvfb, weston
# headless, mmdebstrap for the Debian 13 root with KWin 6), without their recommends (a whole desktop
# otherwise).
lean_packages=(xfce4-panel xfwm4 xfce4-session xfconf xfce4-settings lxqt-panel
    kwin-wayland xwayland qdbus-qt5 weston x11-apps mmdebstrap
    gnome-shell gjs dbus-x11)

log="${QM_SETUP_LOG:-${TMPDIR:-/tmp}/quillmark-setup.log}"
start=$(date +%s)

missing=()
lean_missing=()
for p in "${packages[@]}" "${lean_packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] && continue
    if [[ " ${lean_packages[*]} " == *" $p "* ]]; then lean_missing+=("$p"); else missing+=("$p"); fi
done
# ESLint for the GNOME Shell extension comes from the npm registry: npm from Debian where no npm is
# there already (a Node.js from elsewhere brings its own).
command -v npm >/dev/null || missing+=(npm)
missing_all=("${missing[@]}" "${lean_missing[@]}")

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if [ ${#missing_all[@]} -gt 0 ] || ! locale -a 2>/dev/null | grep -qx 'ja_JP.utf8' ||
        ! locale -a 2>/dev/null | grep -qx 'en_US.utf8'; then
        command -v sudo >/dev/null || { echo "setup: run as root (missing: ${missing_all[*]:-ja_JP locale})" >&2; exit 1; }
        sudo_cmd=(sudo)
    fi
fi

: >"$log"
if [ ${#missing_all[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    if ! "${sudo_cmd[@]}" apt-get update >>"$log" 2>&1; then
        echo "setup: apt-get update failed, see $log" >&2; tail -n 20 "$log" >&2; exit 1
    fi
    if [ ${#missing[@]} -gt 0 ] && ! "${sudo_cmd[@]}" apt-get install -y "${missing[@]}" >>"$log" 2>&1; then
        echo "setup: apt-get install failed, see $log" >&2; tail -n 20 "$log" >&2; exit 1
    fi
    if [ ${#lean_missing[@]} -gt 0 ] &&
        ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${lean_missing[@]}" >>"$log" 2>&1; then
        echo "setup: apt-get install failed, see $log" >&2; tail -n 20 "$log" >&2; exit 1
    fi
fi

# Wine takes code page 932 from the process locale, and silently falls back to 1252 without it. The
# English locale is the other language's system (the program in English under Wine and on Linux).
locales_made=()
for wanted in ja_JP en_US; do
    locale -a 2>/dev/null | grep -qx "$wanted.utf8" && continue
    if ! "${sudo_cmd[@]}" localedef -i "$wanted" -f UTF-8 "$wanted.UTF-8" >>"$log" 2>&1; then
        echo "setup: localedef $wanted.UTF-8 failed, see $log" >&2; exit 1
    fi
    locales_made+=("$wanted.UTF-8")
done

if [ ${#missing_all[@]} -gt 0 ]; then
    summary="installed ${#missing_all[@]} package(s): ${missing_all[*]}"
else
    summary="all $((${#packages[@]} + ${#lean_packages[@]})) packages already installed"
fi
[ ${#locales_made[@]} -gt 0 ] && summary="$summary; locale(s) generated: ${locales_made[*]}"
echo "setup: $summary ($(($(date +%s) - start)) s, log: $log)"
