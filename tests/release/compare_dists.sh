#!/usr/bin/env bash
# Compares two release folders (dist/ of two runs of scripts/release.sh) byte for byte.
#
#   bash tests/release/compare_dists.sh FIRST_DIST SECOND_DIST [REPORT]
#
# Exit status 0 when both hold the same files with the same bytes, 1 when they differ, 2 on wrong use.
# On a difference diffoscope writes where: into the PE headers and sections, the zips' entries, the
# .deb's members and the tar entries inside them. Its text report goes to REPORT (default: beside the
# second folder, SECOND_DIST.diffoscope.txt), and its first lines are shown.
set -uo pipefail
[ $# -ge 2 ] && [ -d "$1" ] && [ -d "$2" ] || { echo "usage: compare_dists.sh FIRST_DIST SECOND_DIST [REPORT]" >&2; exit 2; }
first=$1 second=$2
report=${3:-${second%/}.diffoscope.txt}

# Names present in one folder only, then the bytes of those in both.
if diff <(cd "$first" && find . -type f | sort) <(cd "$second" && find . -type f | sort) >/dev/null &&
    diff -rq "$first" "$second" >/dev/null; then
    echo "the two releases are the same bytes ($(find "$first" -type f | wc -l) files)"
    exit 0
fi
diff -rq "$first" "$second" | sed 's/^/  /'
if command -v diffoscope >/dev/null; then
    # diffoscope's own status: 1 for a difference; it may take minutes on the installer.
    diffoscope --no-progress --exclude-directory-metadata=yes --text "$report" "$first" "$second" >/dev/null 2>&1
    echo "where they differ (diffoscope; the whole report: $report):"
    head -n 60 "$report" | sed 's/^/  /'
else
    echo "(diffoscope is not installed: scripts/setup-debian.sh installs diffoscope-minimal)"
fi
exit 1
