#!/usr/bin/env bash
# The release built a second time, from a copy of this checkout in another folder, later, under another
# umask, time zone and locale and without a compiler cache, must give the first release's dist/ byte for
# byte.
# On a difference tests/release/compare_dists.sh names the files and has diffoscope say where they
# differ (out/release-again.diffoscope.txt); the second dist/ is kept in out/dist-again/ to look at.
#
#   bash tests/release/release_again.sh [FIRST_DIST]    FIRST_DIST: dist/ of this checkout unless given
#
# The copy holds the files a clone of the checkout holds, with the changes not yet committed, each
# written afresh: with the time of the copy, and modes from umask 0002 as a clone made under it would
# have. Both builds take the same SOURCE_DATE_EPOCH: the caller's, else the one scripts/release.sh takes
# for this checkout (scripts/source-date-epoch.sh).
set -uo pipefail
exec </dev/null
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
first=$(cd "${1:-$root/dist}" 2>/dev/null && pwd) || { echo "no release at ${1:-$root/dist}"; exit 1; }
[ -f "$first/SHA256SUMS" ] || { echo "$first holds no SHA256SUMS: run scripts/release.sh first"; exit 1; }

umask 0002
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-release-again.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/sources/quillmark
mkdir -p "$copy"

# In a git checkout: the tracked files as they are now (those deleted but not yet committed left out)
# and the new ones git does not ignore. In an exported tree: everything but what builds and tests make.
copy_sources() {
    local file
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        while IFS= read -r -d '' file; do
            [ -e "$root/$file" ] || continue
            mkdir -p "$copy/$(dirname "$file")" && cp -P "$root/$file" "$copy/$file" || return 1
        done < <(git -C "$root" ls-files -z --cached --others --exclude-standard --deduplicate)
    else
        tar -C "$root" --exclude=./build --exclude=./out --exclude=./dist -cf - . | tar -C "$copy" -xmf - || return 1
    fi
    chmod -R g+w "$copy"   # the checkout's modes kept; git would have written 664 and 775 under umask 0002
}
copy_sources || { echo "the sources could not be copied to $copy"; exit 1; }

# The first build's time, by the rule scripts/release.sh follows in this checkout.
epoch=$(bash "$root/scripts/source-date-epoch.sh") || exit 1
echo "building the release again in $copy ($(find "$copy" -type f | wc -l) files, SOURCE_DATE_EPOCH=$epoch)"
t0=$(date +%s)
(
    cd "$copy" || exit 1
    env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER SOURCE_DATE_EPOCH="$epoch" \
        TZ=Asia/Tokyo LC_ALL=ja_JP.UTF-8 bash scripts/release.sh >"$work/release.log" 2>&1
) || {
    tail -n 40 "$work/release.log"
    echo "the second release build failed"
    exit 1
}
echo "second release built in $(($(date +%s) - t0)) s"

mkdir -p "$root/out"
if bash "$root/tests/release/compare_dists.sh" "$first" "$copy/dist" "$root/out/release-again.diffoscope.txt"; then
    exit 0
fi
rm -rf "$root/out/dist-again" && mkdir -p "$root/out" && cp -r "$copy/dist" "$root/out/dist-again"
echo "the two releases differ; the second one is kept in out/dist-again/"
exit 1
