#!/usr/bin/env bash
# Builds the fuzz preset and runs fuzz targets, each for a bounded time.
# Usage: tests/fuzz/run_fuzz.sh [seconds] [target...]
#   seconds  per target (default 30; QM_FUZZ_MAX_LEN caps the input length)
#   target   profile_fuzz (the default), helper_reports_fuzz, kwinrc_fuzz, desktop_entry_fuzz,
#            bus_address_fuzz, or "readers" for the four readers of outside input
# Seeds: tests/fuzz/corpus/ for profile_fuzz, tests/fuzz/seeds/NAME/ for NAME_fuzz. New corpus entries
# go to a temporary folder; the repository's seeds are only read.
# Exits non-zero when the build fails or a fuzzer finds a crash; the crashing input is kept and named.
set -euo pipefail

seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [seconds > 0] [target...]" >&2
    exit 2
fi
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile_fuzz)
if [ "${targets[*]}" = readers ]; then
    targets=(helper_reports_fuzz kwinrc_fuzz desktop_entry_fuzz bus_address_fuzz)
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

seeds_of() {
    if [ "$1" = profile_fuzz ]; then echo tests/fuzz/corpus; else echo "tests/fuzz/seeds/${1%_fuzz}"; fi
}

work="$(mktemp -d "${TMPDIR:-/tmp}/quillmark-fuzz.XXXXXX")"
failed=0
for target in "${targets[@]}"; do
    mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
    echo "---- $target ($seconds s)"
    status=0
    "build/fuzz/tests/fuzz/$target" "$work/$target/corpus" "$(seeds_of "$target")" \
        -max_total_time="$seconds" -timeout=5 -print_final_stats=1 ${QM_FUZZ_MAX_LEN:+-max_len="$QM_FUZZ_MAX_LEN"} \
        -artifact_prefix="$work/$target/artifacts/" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "$target failed (exit $status); crashing inputs are in $work/$target/artifacts" >&2
        failed=$status
    fi
done
[ "$failed" -eq 0 ] || exit "$failed"
rm -rf "$work"
