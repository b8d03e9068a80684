#!/usr/bin/env bash
# Figures of the release, written to bench/results/release.md:
#   the size of every file in dist/; the time of scripts/release.sh on a warm machine (a first run
#   builds what is missing, the second is timed); under Wine, per round in a fresh prefix: the silent
#   install, the same installer again over it (an upgrade) and the silent uninstall.
#
#   bash bench/release_bench.sh [ROUNDS]      (default 3)
set -uo pipefail
exec </dev/null

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
rounds=${1:-3}
results=$root/bench/results/release.md

bash scripts/release.sh >/dev/null || { echo "bench: scripts/release.sh failed" >&2; exit 1; }
t0=$(date +%s%N)
bash scripts/release.sh >/dev/null || exit 1
release_ms=$((($(date +%s%N) - t0) / 1000000))

. tests/e2e/lib.sh
. tests/e2e/release_lib.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-release-bench.XXXXXX")
finish() {
    kill_apps
    [ -n "${WINEPREFIX:-}" ] && remove_prefix
    stop_display
    rm -rf "$work"
}
trap finish EXIT
e2e_init "$work"
start_display || exit 1
make_template || exit 1

ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
installs=() upgrades=() uninstalls=()
for r in $(seq 1 "$rounds"); do
    new_prefix "round$r" || exit 1
    t0=$(date +%s%N)
    run_setup "install$r" /S >/dev/null || { echo "bench: install failed" >&2; exit 1; }
    installs+=("$(ms_since "$t0")")
    t0=$(date +%s%N)
    run_setup "upgrade$r" /S >/dev/null || { echo "bench: upgrade failed" >&2; exit 1; }
    upgrades+=("$(ms_since "$t0")")
    t0=$(date +%s%N)
    run_uninstaller >/dev/null || { echo "bench: uninstall failed" >&2; exit 1; }
    uninstalls+=("$(ms_since "$t0")")
    remove_prefix
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
row() { printf '| %s | %s | %s |\n' "$1" "$(median "${@:2}")" "$(printf '%s ' "${@:2}")"; }

{
    echo "# Release figures"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average before the Wine rounds: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo
    echo "## dist/"
    echo
    echo "| file | bytes |"
    echo "| --- | ---: |"
    for f in "$root"/dist/*; do printf '| %s | %d |\n' "$(basename "$f")" "$(stat -c %s "$f")"; done
    echo
    echo "Inside the archives: Quillmark.exe $(unzip -l "$QM_ZIP64" Quillmark/Quillmark.exe | awk 'NR == 4 { print $1 }') bytes (x86_64), $(unzip -l "$QM_ZIP32" Quillmark/Quillmark.exe | awk 'NR == 4 { print $1 }') bytes (i686)."
    echo
    echo "## Times"
    echo
    echo "scripts/release.sh on a warm machine (everything built, the set-up check, packing, makensis): $release_ms ms."
    echo
    echo "Under Wine, $rounds rounds, each in a fresh copy of the template prefix (the first command in a"
    echo "prefix also starts its wineserver); the uninstall is timed until the install folder and the"
    echo "registration are gone, polled every 100 ms."
    echo
    echo "| step | median ms | each round, ms |"
    echo "| --- | ---: | --- |"
    row "installer /S, fresh prefix" "${installs[@]}"
    row "installer /S again (upgrade)" "${upgrades[@]}"
    row "uninstall.exe /S" "${uninstalls[@]}"
} >"$results"
cat "$results"
