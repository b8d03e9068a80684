#!/usr/bin/env bash
# The GNOME Shell rows of bench/rest_bench.sh: GNOME Shell 43 nested in Xvfb (tests/e2e/gnome/lib.sh)
# with the program's extension switched off, and on with the program at rest, flashing and with the
# pointer moving 100 times a second; the shell's CPU against the shell without the extension, and the
# reports the extension sent. Runs inside the namespace that rest_bench.sh makes (a /tmp of its own);
# prints the rows on standard output ("EDITION<TAB>NAME<TAB>SAMPLES<TAB>MEMORY<TAB>SECONDS") and the
# report counts on standard error.
#   bash bench/gnome_rest_part.sh ROOT SECONDS WORK
set -uo pipefail
root=$1 seconds=$2
export KW_WORK=$3
. "$root/tests/e2e/kwin/lib.sh"
. "$root/tests/e2e/gnome/lib.sh"
export QM_APP=$KW_WORK/bin/quillmark GN_SHARE=$KW_WORK/share GN_UUID=quillmark-legacy@quillmark.example.org
trap 'gn_stop' EXIT
gn_start >/dev/null 2>&1 || { echo "GNOME Shell did not start" >&2; exit 1; }
XAUTHORITY_COPY=$KW_WORK/xauthority
cp "$XAUTHORITY" "$XAUTHORITY_COPY" && XAUTHORITY=$XAUTHORITY_COPY

# The shell's CPU from its process counters (clock ticks; ended threads included), the times put on a
# CPU summed over live threads.
sample() {
    printf '%d %s' "$(awk -v t="$(getconf CLK_TCK)" '{ printf "%d", ($14 + $15) * 1e9 / t }' /proc/"$1"/stat)" \
        "$(cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $3 } END { printf "%d", n }')"
}
memory() { printf '%s %s' "$(awk '/^VmRSS/ { print $2 }' /proc/"$1"/status)" "$(awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup)"; }
measure() {
    local a b
    a=$(sample "$3")
    sleep "$seconds"
    b=$(sample "$3")
    printf '%s\t%s\t%s %s\t%s\t%s\n' "$1" "$2" "$a" "$b" "$(memory "$3")" "$seconds"
}
edition="GNOME Shell $(gnome-shell --version | awk '{ print $3 }')"
reports() { grep -c 'member=PointerMoved' "$KW_WORK/reports.log"; }
move_pointer() {
    local i args=()
    for i in $(seq 1 $((seconds * 100))); do args+=(mousemove $((300 + i % 200)) 300 sleep 0.01); done
    DISPLAY=$KW_X xdotool "${args[@]}" >/dev/null 2>&1 &
    echo $!
}
extension() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "org.gnome.Shell.Extensions.$1Extension" "$GN_UUID" >/dev/null
}
shell_case() {
    local mover= before
    pointer_to 300 300
    sleep 2
    [ "$2" = moving ] && mover=$(move_pointer)
    before=$(reports)
    measure "$edition" "GNOME Shell, $1" "$GN_PID" &
    local shell_measure=$!
    [ -n "$(app_pid app)" ] && measure "$edition" "program, $1" "$(app_pid app)"
    wait "$shell_measure"
    [ -n "$mover" ] && kill "$mover" 2>/dev/null
    echo "$1: $(($(reports) - before)) reports to the program in ${seconds} s" >&2
}
program_start() {
    new_home bench "[TimeTenmetu]\r\nTime=$1\r\n"
    app_start app
    wait_until 15 grep -q 'member=Hello' "$KW_WORK/reports.log" || { echo "the extension did not link" >&2; exit 1; }
    for i in 1 2 3 4 5; do pointer_to $((300 + 20 * i)) 300; sleep 0.15; done
}
for i in $(seq 1 50); do pointer_to $((300 + i * 4)) 300; done
extension Disable
sleep 2
shell_case "at rest, no extension" still
shell_case "moving, no extension" moving
extension Enable
program_start 600
shell_case "at rest, with the extension" still
kill_apps
program_start 0
shell_case "flashing, with the extension" still
kill_apps
program_start 600
shell_case "moving, with the extension" moving
kill_apps
