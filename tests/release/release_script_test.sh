#!/usr/bin/env bash
# scripts/release.sh deb with stand-ins for the set-up, CMake, CPack and lintian (on PATH, in a copy of
# the scripts, committed to a git repository of its own): a package with a lintian error fails the
# release; a clean one passes and SHA256SUMS is written afresh over whatever dist/ holds, the older files
# beside the new package included. The build sees the commit's time as SOURCE_DATE_EPOCH (or the
# caller's; in an exported tree, the changelog's) and umask 022; with no time at all it refuses to run.
# Takes well under a second.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
pass() { echo "PASS: release_script: $1"; }
fail() { echo "FAIL: release_script: $1"; shift; printf '      %s\n' "$@"; failed=1; }

tree=$work/tree
mkdir -p "$tree/scripts" "$work/bin"
cp "$root/scripts/release.sh" "$root/scripts/source-date-epoch.sh" "$tree/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$tree/scripts/setup-debian.sh"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/cmake"
# cpack ... -B DIR : a package of this run's content, with the time and umask it was made under
cat >"$work/bin/cpack" <<'CPACK'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do [ "$1" = -B ] && out=$2; shift; done
echo "package of $QM_TEST_PACKAGE_CONTENT" >"$out/quillmark_1.20_amd64.deb"
echo "made at ${SOURCE_DATE_EPOCH:-unset} with umask $(umask)" >>"$out/quillmark_1.20_amd64.deb"
CPACK
# lintian PACKAGE : the root line, then the findings given for this run, with lintian's exit status
cat >"$work/bin/lintian" <<'LINTIAN'
#!/usr/bin/env bash
echo "running with root privileges is not recommended!" >&2
[ -n "$QM_TEST_LINTIAN_OUTPUT" ] && echo "$QM_TEST_LINTIAN_OUTPUT"
exit "$QM_TEST_LINTIAN_STATUS"
LINTIAN
chmod +x "$work/bin/"*
commit_time=1765000000
git -C "$tree" init -q && git -C "$tree" add scripts &&
    GIT_COMMITTER_DATE="@$commit_time +0900" git -C "$tree" -c user.name=test -c user.email=test@example.org \
        commit -q -m sources || { echo "FAIL: release_script: a git repository for the copy"; exit 1; }

# release_deb CONTENT LINTIAN_OUTPUT LINTIAN_STATUS : the script's output in $work/out, its status returned
release_deb() {
    QM_TEST_PACKAGE_CONTENT=$1 QM_TEST_LINTIAN_OUTPUT=$2 QM_TEST_LINTIAN_STATUS=$3 PATH="$work/bin:$PATH" \
        bash "$tree/scripts/release.sh" deb >"$work/out" 2>&1
}

dist=$tree/dist
mkdir -p "$dist"
echo "older archive" >"$dist/Quillmark-1.20-win64.zip"
(cd "$dist" && echo "old package" >quillmark_1.20_amd64.deb && sha256sum -- * >SHA256SUMS)

if release_deb broken "E: quillmark: some-error usr/bin/quillmark" 1; then
    fail "a lintian error fails release.sh deb" "$(cat "$work/out")"
elif grep -q 'lintian clean' "$work/out"; then
    fail "a lintian error is never reported as clean" "$(cat "$work/out")"
else
    pass "a lintian error fails release.sh deb and is shown: $(grep -c 'some-error' "$work/out") line(s)"
fi

if release_deb warned "W: quillmark: some-warning" 0; then
    fail "a lintian warning fails release.sh deb too" "$(cat "$work/out")"
else
    pass "a lintian warning fails release.sh deb too"
fi

if release_deb clean "" 0 && grep -q 'lintian clean' "$work/out"; then
    pass "a clean package passes and is reported clean"
else
    fail "a clean package passes and is reported clean" "$(cat "$work/out")"
fi
made_under() {
    grep -qx "made at $1 with umask 0022" "$dist/quillmark_1.20_amd64.deb" ||
        { echo "the package says: $(tail -n 1 "$dist/quillmark_1.20_amd64.deb"), wanted $1 and 0022"; return 1; }
}
if out=$(made_under "$commit_time" 2>&1); then
    pass "the package is made with SOURCE_DATE_EPOCH the commit's time and umask 0022"
else
    fail "the package is made with SOURCE_DATE_EPOCH the commit's time and umask 0022" "$out"
fi
sums_cover_dist() {
    local listed present
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || return 1
    listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | sed 's/^\*//' | sort | paste -sd' ')
    present=$(cd "$dist" && ls | grep -vx SHA256SUMS | sort | paste -sd' ')
    [ "$listed" = "$present" ] || { echo "listed: $listed; in dist/: $present"; return 1; }
}
if out=$(sums_cover_dist 2>&1); then
    pass "SHA256SUMS matches every file of dist/, the new package and the older archive"
else
    fail "SHA256SUMS matches every file of dist/, the new package and the older archive" "$out" \
        "$(cat "$dist/SHA256SUMS")"
fi

if (umask 002 && SOURCE_DATE_EPOCH=1700000000 release_deb clean "" 0) && out=$(made_under 1700000000 2>&1); then
    pass "the caller's SOURCE_DATE_EPOCH wins over the commit's time, and any umask is set to 0022"
else
    fail "the caller's SOURCE_DATE_EPOCH wins over the commit's time, and any umask is set to 0022" "${out:-}" "$(cat "$work/out")"
fi

# An exported tree: the newest changelog entry's date, or nothing at all without a changelog.
rm -rf "$tree/.git"
mkdir -p "$tree/backends/linux/packaging"
cat >"$tree/backends/linux/packaging/changelog" <<'CHANGELOG'
quillmark (1.20) unstable; urgency=medium

  * A release.

 -- Maker <maker@example.org>  Mon, 01 Dec 2025 09:00:00 +0900
CHANGELOG
if release_deb clean "" 0 && out=$(made_under 1764547200 2>&1); then
    pass "outside a git checkout the package is made at the date of the changelog's newest entry"
else
    fail "outside a git checkout the package is made at the date of the changelog's newest entry" "${out:-}" \
        "$(cat "$work/out")"
fi
rm -rf "$tree/backends"
if release_deb clean "" 0; then
    fail "without git, changelog and SOURCE_DATE_EPOCH the release refuses to run" "$(cat "$work/out")"
elif grep -q 'SOURCE_DATE_EPOCH' "$work/out"; then
    pass "without git, changelog and SOURCE_DATE_EPOCH the release refuses to run and says why"
else
    fail "without git, changelog and SOURCE_DATE_EPOCH the release says why it refuses" "$(cat "$work/out")"
fi

[ "$failed" -eq 0 ] && echo "release_script: all passed"
exit "$failed"
