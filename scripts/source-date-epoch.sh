#!/usr/bin/env bash
# Prints the time, in seconds since 1970, that every time stamp of the release takes
# (SOURCE_DATE_EPOCH) for the sources at the root of this checkout, so that the same sources give the
# same bytes:
#   the caller's SOURCE_DATE_EPOCH when set;
#   else the time of the last commit (git log -1 --format=%ct);
#   else, outside a git checkout (an exported tree), the date of the newest entry of the package's
#   changelog, as Debian's own packaging takes it.
# Fails, saying why, when none of them is there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
changelog=$root/backends/linux/packaging/changelog

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
elif git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" log -1 --format=%ct
elif [ -f "$changelog" ]; then
    dpkg-parsechangelog -l "$changelog" -S Timestamp
else
    echo "no time for the sources: not a git checkout, no $changelog; set SOURCE_DATE_EPOCH" >&2
    exit 1
fi
