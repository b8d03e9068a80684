#!/usr/bin/env bash
# Builds the fuzz preset and runs profile_fuzz for a bounded time.
# Usage: tests/fuzz/run_fuzz.sh [seconds]   (default 30; QM_FUZZ_MAX_LEN caps the input length)
# New corpus entries go to a temporary folder; the repository's seed corpus is only read.
# Exits non-zero when the build fails or the fuzzer finds a crash; the crashing input is kept and named.
set -euo pipefail

seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [seconds > 0]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target profile_fuzz

work="$(mktemp -d "${TMPDIR:-/tmp}/quillmark-fuzz.XXXXXX")"
mkdir "$work/corpus" "$work/artifacts"

status=0
build/fuzz/tests/fuzz/profile_fuzz "$work/corpus" tests/fuzz/corpus \
    -max_total_time="$seconds" -timeout=5 -print_final_stats=1 ${QM_FUZZ_MAX_LEN:+-max_len="$QM_FUZZ_MAX_LEN"} \
    -artifact_prefix="$work/artifacts/" || status=$?

if [ "$status" -ne 0 ]; then
    echo "profile_fuzz failed (exit $status); crashing inputs are in $work/artifacts" >&2
    exit "$status"
fi
rm -rf "$work"
