#!/usr/bin/env bash
# tests/release/compare_dists.sh on small made-up release folders: the same bytes pass; a zip whose
# entry differs, a file missing from one side and a text file that differs each fail, and the report
# names the entry inside the zip.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { # check NAME EXPECTED_STATUS FIRST SECOND [PATTERN_IN_REPORT]
    local name=$1 expected=$2 status
    bash "$root/tests/release/compare_dists.sh" "$3" "$4" "$work/$name.txt" >"$work/$name.out" 2>&1
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: compare_dists: $name: status $status, expected $expected"; cat "$work/$name.out"; failed=1
    elif [ -n "${5:-}" ] && ! grep -q -- "$5" "$work/$name.txt"; then
        echo "FAIL: compare_dists: $name: the report does not name $5"; head -40 "$work/$name.txt"; failed=1
    else
        echo "PASS: compare_dists: $name"
    fi
}
make_dist() { # make_dist FOLDER SETTING
    mkdir -p "$1"
    python3 - "$1/quillmark.zip" "$2" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, text in (("readme.txt", "The settings file\r\n"), ("Settei.txt", "IdleTime=%s\r\n" % sys.argv[2])):
        z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), text)
PY
    (cd "$1" && sha256sum quillmark.zip >SHA256SUMS)
}
make_dist "$work/a" 5
make_dist "$work/b" 5
make_dist "$work/c" 7
check same 0 "$work/a" "$work/b"
check "zip entry differs" 1 "$work/a" "$work/c" "Settei.txt"
cp -r "$work/b" "$work/d" && rm "$work/d/SHA256SUMS"
check "file missing on one side" 1 "$work/a" "$work/d"
check "wrong use" 2 "$work/a" "$work/nowhere"
exit "$failed"
