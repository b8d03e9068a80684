#!/usr/bin/env bash
# Builds everything and runs every test:
#   setup, native build + unit tests (ctest), a short kill test of the settings writes, fuzzing for a
#   bounded time, the Windows builds (x86_64 and i686, warnings are errors), the release (dist/: zips,
#   installer, Debian package) and the release built again in another folder (the same bytes), the
#   end-to-end cases under Wine on Xvfb (the release's cases among them); the Linux edition (Qt 6 on
#   X11): its build, its end-to-end cases on Xvfb with openbox and trayer, and its Debian package
#   installed, run and removed; the Linux edition on a Plasma Wayland session in a nested KWin: KWin
#   5.27 of this machine, KWin 6 in a Debian 13 root (made once with mmdebstrap under /var/tmp and
#   reused) with the Debian package installed there, and the refusal on another Wayland compositor
#   (weston); the sanitized checks (sanitized_steps below).
# Every step runs even when an earlier one failed (unless it needs that one); the exit status is
# non-zero when any step failed. Build logs: out/logs/. The last line counts the end-to-end checks.
set -uo pipefail
exec </dev/null   # nothing here reads input; CI runs without any

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mkdir -p out/logs
logs=$root/out/logs
fuzz_seconds=${QM_FUZZ_SECONDS:-30}
kill_count=${QM_KILL_COUNT:-40}

ms() { echo $(($(date +%s%N) / 1000000)); }
secs() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1000 }'; }

names=()
results=()
failed=0
t_all=$(ms)

# step NAME COMMAND... : run, time and record one step; its output goes where COMMAND sends it.
step() {
    local name=$1 t0 status
    shift
    echo
    echo "==== $name"
    t0=$(ms)
    "$@"
    status=$?
    names+=("$name")
    if [ "$status" -eq 0 ]; then
        results+=("ok      $(secs $(($(ms) - t0))) s")
        echo "==== $name: ok ($(secs $(($(ms) - t0))) s)"
    else
        results+=("FAILED  $(secs $(($(ms) - t0))) s (status $status)")
        echo "==== $name: FAILED with status $status ($(secs $(($(ms) - t0))) s)"
        failed=1
    fi
    return "$status"
}

skip() {
    names+=("$1")
    results+=("skipped ($2)")
    echo
    echo "==== $1: skipped ($2)"
    failed=1
}

# quiet LOG COMMAND... : output to LOG; on failure its last lines are shown.
quiet() {
    local log=$logs/$1
    shift
    if "$@" >"$log" 2>&1; then
        return 0
    else
        local status=$?
        tail -n 60 "$log"
        echo "(full log: $log)"
        return "$status"
    fi
}

configure_and_build() {
    quiet "configure-$1.log" cmake --preset "$1" && quiet "build-$1.log" cmake --build --preset "$1" || return 1
    # a warning is an error in every preset; say so if one slipped through anyway
    if grep -q 'warning:' "$logs/build-$1.log"; then
        grep 'warning:' "$logs/build-$1.log" | head -20
        return 1
    fi
    echo "built $1 ($(grep -c '^\[' "$logs/build-$1.log") build steps, log: out/logs/build-$1.log)"
}

run_ctest() { ctest --preset native 2>&1 | tee "$logs/ctest-native.log"; }

run_fuzz() {
    if [ ! -f tests/fuzz/run_fuzz.sh ]; then
        echo "tests/fuzz/run_fuzz.sh is missing"
        return 1
    fi
    quiet fuzz.log bash tests/fuzz/run_fuzz.sh "$fuzz_seconds" || return 1
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ *DONE' "$logs/fuzz.log" | head -5
}

# The sanitized checks: the readers of outside input fuzzed; the unit tests and the Linux edition's
# end-to-end runs (openbox, KWin 5.27) with AddressSanitizer, LeakSanitizer and UBSan (the asan preset),
# where any report fails the step and shows its stack; the threaded parts' tests with ThreadSanitizer.
fuzz_readers_seconds=${QM_FUZZ_READERS_SECONDS:-8}
run_fuzz_readers() {
    quiet fuzz-readers.log bash tests/fuzz/run_fuzz.sh "$fuzz_readers_seconds" readers || return 1
    grep -E '^----|^stat::number_of_executed_units' "$logs/fuzz-readers.log"
}
run_ctest_sanitized() { ctest --preset "$1" 2>&1 | tee "$logs/ctest-$1.log"; }
run_e2e_linux_asan() {
    QM_EXE=build/asan/backends/linux/quillmark QM_E2E_HELPERS=$root/build/asan/tests/e2e/linux/helpers \
        QM_E2E_OUT=$root/out/e2e-linux-asan bash tests/e2e/linux/run-all.sh 2>&1 | tee "$logs/e2e-linux-asan.log"
}
run_kwin_asan() {
    QM_EXE=build/asan/backends/linux/quillmark QM_CLICK_TARGET=$root/build/asan/tests/e2e/wayland/quillmark_click_target \
        QM_E2E_OUT=$root/out/e2e-kwin-host-asan bash tests/e2e/kwin/run.sh host 2>&1 | tee "$logs/e2e-kwin-host-asan.log"
}
sanitized_steps() {
    step "fuzzing the readers of outside input (4 x ${fuzz_readers_seconds} s)" run_fuzz_readers
    if step "sanitized build (asan: ASan + UBSan)" configure_and_build asan; then
        step "unit tests, sanitized (ctest --preset asan)" run_ctest_sanitized asan
        step "end-to-end, Linux edition, sanitized (asan)" run_e2e_linux_asan
        step "end-to-end, Plasma Wayland, KWin 5.27, sanitized (asan)" run_kwin_asan
    else
        skip "unit tests, sanitized (ctest --preset asan)" "the asan build failed"
        skip "end-to-end, sanitized (asan)" "the asan build failed"
    fi
    if step "ThreadSanitizer build (tsan)" configure_and_build tsan; then
        step "threaded parts' tests (ctest --preset tsan)" run_ctest_sanitized tsan
    else
        skip "threaded parts' tests (ctest --preset tsan)" "the tsan build failed"
    fi
}

run_kill_test() { quiet kill-test.log bash tests/kill/kill_test.sh "$kill_count" && tail -n 1 "$logs/kill-test.log"; }

run_release() { quiet release.log bash scripts/release.sh && tail -n 5 "$logs/release.log"; }
run_release_again() { bash tests/release/release_again.sh 2>&1 | tee "$logs/release-again.log"; }

run_e2e() { bash tests/e2e/run-all.sh 2>&1 | tee "$logs/e2e.log"; }
run_e2e_linux() { bash tests/e2e/linux/run-all.sh 2>&1 | tee "$logs/e2e-linux.log"; }
run_e2e_xfce() { bash tests/e2e/linux/xfce/run-all.sh 2>&1 | tee "$logs/e2e-linux-xfce.log"; }
# The Debian 13 root with KWin 6 is made before the first run that uses it, so that a fresh machine
# runs the layer-shell cases on both KWin versions too.
run_trixie_root() { quiet trixie-root.log bash tests/e2e/kwin/trixie_root.sh make; }
run_e2e_layer_marker() { QM_KWIN_ROOT_REQUIRED=1 bash tests/e2e/wayland/layer_marker.sh 2>&1 | tee "$logs/e2e-layer-marker.log"; }
run_kwin() { bash tests/e2e/kwin/run.sh "$1" 2>&1 | tee "$logs/e2e-kwin-$1.log"; }
kwin_line() { grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/e2e-kwin-$1.log" 2>/dev/null | tail -1; }
run_gnome_lint() { bash tests/lint/gnome_extension.sh 2>&1 | tee "$logs/gnome-eslint.log"; }
run_gnome() { bash tests/e2e/gnome/run.sh "$1" 2>&1 | tee "$logs/e2e-gnome-$1.log"; }
gnome_line() { grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/e2e-gnome-$1.log" 2>/dev/null | tail -1; }
# The release step writes the package; without it (a failed Windows part) only the package is made.
run_package() {
    if [ ! -f dist/quillmark_1.20_amd64.deb ]; then
        quiet release-deb.log bash scripts/release.sh deb && tail -n 1 "$logs/release-deb.log" || return 1
    fi
    bash tests/e2e/linux/package_install.sh 2>&1 | tee "$logs/package-install.log"
}

step "setup (Debian packages, ja_JP locale)" bash scripts/setup-debian.sh || {
    echo "the machine is not set up; nothing else can run"
    exit 1
}
if step "native build" configure_and_build native; then
    step "unit tests (ctest --preset native)" run_ctest
    step "kill test (${kill_count} hard kills of the settings writer)" run_kill_test
else
    skip "unit tests (ctest --preset native)" "the native build failed"
    skip "kill test (${kill_count} hard kills of the settings writer)" "the native build failed"
fi
step "fuzzing (${fuzz_seconds} s)" run_fuzz
win64_ok=0
step "Windows x86_64 build (win64)" configure_and_build win64 && win64_ok=1
step "Windows i686 build (win32)" configure_and_build win32
step "release script (tests/release/release_script_test.sh)" bash tests/release/release_script_test.sh
# After both Windows builds, so that it only packs what they built.
release_ok=0
step "release (scripts/release.sh: dist/)" run_release && release_ok=1
# Right after the release, before anything else reads dist/: the second build is compared with it.
if [ "$release_ok" = 1 ]; then
    step "release again in another folder, the same bytes (tests/release/release_again.sh)" run_release_again
else
    skip "release again in another folder, the same bytes (tests/release/release_again.sh)" "the release failed"
fi
if [ "$win64_ok" = 1 ]; then
    step "end-to-end under Wine (tests/e2e/run-all.sh)" run_e2e
    e2e_line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/e2e.log" | tail -1)
else
    skip "end-to-end under Wine (tests/e2e/run-all.sh)" "the win64 build failed"
    e2e_line=
fi

if step "Linux edition build (linux)" configure_and_build linux; then
    step "KWin script loader and helper service against a fake KWin (quillmark_kwin_loader_test)" \
        build/linux/tests/backends/linux/helper/kwin/quillmark_kwin_loader_test
    step "GNOME Shell helper's program side (quillmark_gnome_test)" \
        build/linux/tests/backends/linux/helper/gnome/quillmark_gnome_test
    step "end-to-end, Linux edition (tests/e2e/linux/run-all.sh)" run_e2e_linux
    e2e_linux_line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/e2e-linux.log" | tail -1)
    step "end-to-end, Linux edition in an XFCE session (tests/e2e/linux/xfce/run-all.sh)" run_e2e_xfce
    e2e_xfce_line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/e2e-linux-xfce.log" | tail -1)
    step "Debian package: release.sh deb, install, run, remove" run_package
    step "Debian 13 root with KWin 6 (tests/e2e/kwin/trixie_root.sh make)" run_trixie_root
    step "end-to-end, layer-shell marker in nested KWin (tests/e2e/wayland/layer_marker.sh)" run_e2e_layer_marker
    e2e_layer_line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/e2e-layer-marker.log" | tail -1)
    step "end-to-end, Plasma Wayland, KWin 5.27 (tests/e2e/kwin/run.sh host)" run_kwin host
    step "end-to-end, another Wayland compositor (tests/e2e/kwin/run.sh other)" run_kwin other
    step "end-to-end, Plasma Wayland, KWin 6 in Debian 13 (tests/e2e/kwin/run.sh trixie)" run_kwin trixie
    kwin_lines="$(kwin_line host) $(kwin_line other) $(kwin_line trixie)"
    step "ESLint over the GNOME Shell extension (tests/lint/gnome_extension.sh)" run_gnome_lint
    step "end-to-end, GNOME Wayland, GNOME Shell 43 (tests/e2e/gnome/run.sh host)" run_gnome host
    step "end-to-end, GNOME Wayland, GNOME Shell 48 in Debian 13 (tests/e2e/gnome/run.sh trixie)" run_gnome trixie
    gnome_lines="$(gnome_line host) $(gnome_line trixie)"
else
    skip "KWin script loader and helper service against a fake KWin (quillmark_kwin_loader_test)" "the linux build failed"
    skip "GNOME Shell helper's program side (quillmark_gnome_test)" "the linux build failed"
    skip "end-to-end, Linux edition (tests/e2e/linux/run-all.sh)" "the linux build failed"
    skip "end-to-end, Linux edition in an XFCE session (tests/e2e/linux/xfce/run-all.sh)" "the linux build failed"
    skip "Debian package: release.sh deb, install, run, remove" "the linux build failed"
    skip "Debian 13 root with KWin 6 (tests/e2e/kwin/trixie_root.sh make)" "the linux build failed"
    skip "end-to-end, layer-shell marker in nested KWin (tests/e2e/wayland/layer_marker.sh)" "the linux build failed"
    skip "end-to-end, Plasma Wayland (tests/e2e/kwin/run.sh)" "the linux build failed"
    skip "end-to-end, GNOME Wayland (tests/e2e/gnome/run.sh)" "the linux build failed"
    kwin_lines=
    gnome_lines=
    e2e_linux_line=
    e2e_xfce_line=
    e2e_layer_line=
fi
sanitized_steps

echo
echo "==== summary ($(secs $(($(ms) - t_all))) s in all)"
for i in "${!names[@]}"; do
    printf '  %-48s %s\n' "${names[$i]}" "${results[$i]}"
done
ctest_line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$logs/ctest-native.log" 2>/dev/null | tail -1)
[ -n "$ctest_line" ] && echo "  unit tests: $ctest_line"
if [ "$failed" -ne 0 ]; then echo "  result: FAILED"; else echo "  result: all steps passed"; fi
e2e_line=${e2e_line:-0 passed, 1 failed}
e2e_linux_line=${e2e_linux_line:-0 passed, 1 failed}
e2e_xfce_line=${e2e_xfce_line:-0 passed, 1 failed}
e2e_layer_line=${e2e_layer_line:-0 passed, 1 failed}
# Three runs on Plasma Wayland: KWin 5.27, another compositor, KWin 6; a missing one counts as a failure.
kwin_sum=$(echo "$kwin_lines" | awk '{ p = 0; f = 3 - int(NF / 4); for (i = 1; i + 3 <= NF; i += 4) { p += $i; f += $(i + 2) } print p " passed, " f " failed" }')
# Two runs on GNOME Wayland: GNOME Shell 43 here, 48 in the Debian 13 root.
gnome_sum=$(echo "$gnome_lines" | awk '{ p = 0; f = 2 - int(NF / 4); for (i = 1; i + 3 <= NF; i += 4) { p += $i; f += $(i + 2) } print p " passed, " f " failed" }')
echo "end-to-end checks (Windows edition under Wine: $e2e_line; Linux edition: $e2e_linux_line; in XFCE: $e2e_xfce_line;" \
    "layer-shell marker in KWin: $e2e_layer_line; on Plasma Wayland: $kwin_sum; on GNOME Wayland: $gnome_sum):"
echo "$e2e_line $e2e_linux_line $e2e_xfce_line $e2e_layer_line $kwin_sum $gnome_sum" |
    awk '{ print $1 + $5 + $9 + $13 + $17 + $21 " passed, " $3 + $7 + $11 + $15 + $19 + $23 " failed" }'

exit "$failed"
