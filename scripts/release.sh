#!/usr/bin/env bash
# Builds the release files into dist/:
#   dist/quillmark_1.20_amd64.deb   the Linux edition as a Debian package (CPack), checked by lintian
#
#   bash scripts/release.sh         every release file
#   bash scripts/release.sh deb     only the Debian package
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mkdir -p dist out/logs
logs=$root/out/logs

bash scripts/setup-debian.sh

# release_deb : the Linux edition, built in Release, packed by CPack, then checked by lintian.
release_deb() {
    echo "release: building the Linux edition (log: out/logs/release-linux.log)"
    if ! { cmake --preset linux && cmake --build --preset linux -j2; } >"$logs/release-linux.log" 2>&1; then
        tail -n 40 "$logs/release-linux.log"
        echo "release: the Linux build failed" >&2
        return 1
    fi
    local work
    work=$(mktemp -d)
    cpack --config build/linux/CPackConfig.cmake -B "$work" >>"$logs/release-linux.log" 2>&1 ||
        { tail -n 20 "$logs/release-linux.log"; rm -rf "$work"; return 1; }
    mv "$work"/*.deb dist/
    rm -rf "$work"
    local deb=dist/quillmark_1.20_amd64.deb
    [ -f "$deb" ] || { echo "release: $deb was not written" >&2; return 1; }
    # lintian warns that it runs as root; every other line is a finding
    if lintian "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$logs/lintian.log" | grep -q .; then
        echo "release: lintian findings:" >&2
        cat "$logs/lintian.log" >&2
        return 1
    fi
    echo "release: $deb ($(stat -c %s "$deb") bytes, lintian clean)"
}

case "${1:-all}" in
    deb) release_deb ;;
    all) release_deb ;;
    *) echo "release: unknown part '$1' (deb or nothing)" >&2; exit 2 ;;
esac
