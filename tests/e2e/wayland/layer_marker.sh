#!/usr/bin/env bash
# The marker's layer-shell surface in nested KWin (Wayland), judged by captures of KWin's output
# windows: place, flash colours and elliptic shape above a full-screen window, nothing shown at rest,
# a move, a click on the marker reaching the window beneath, the distance label, crisp drawing at
# scale 2 and 1.5, two outputs and the placement rule's flip at an output's edge.
#
#   bash tests/e2e/wayland/layer_marker.sh
#
# Runs the programs of the linux build (build/linux/tests/e2e/wayland/): quillmark_layer_marker (the
# real marker peer, told what to show) and quillmark_click_target (the full-screen window beneath).
# Every case runs on this machine's KWin and, where a Debian 13 root with KWin 6 is there
# (QM_KWIN_ROOT, default /var/tmp/quillmark-trixie-root) and this runs as root, on that KWin too: it
# runs chrooted in a mount namespace of its own, so the root's mounts and files stay as they are.
# Needs kwin-wayland and x11-apps (installed here when missing and run as root), Xvfb, xdotool,
# ImageMagick and python3. Captures and logs go to out/e2e-wayland/. The last line is
# "N passed, M failed". QM_KWIN_ROOT_REQUIRED=1 makes a missing root a failure. QM_E2E_DISPLAY sets the first X display number tried (default 42);
# QM_E2E_SOCKET_PREFIX the Wayland socket names (default wayland-qm-e2e-).
set -uo pipefail
exec </dev/null

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin=${QM_WAYLAND_BIN:-$root/build/linux/tests/e2e/wayland}
out=$root/out/e2e-wayland
judge=$here/judge.py
socket_prefix=${QM_E2E_SOCKET_PREFIX:-wayland-qm-e2e-}
passed=0
failed=0

kwin=  # the KWin the cases run on now, as named in each check
ok() { passed=$((passed + 1)); echo "ok: $kwin$*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $kwin$*"; }
finish() { echo "$passed passed, $failed failed"; [ "$failed" -eq 0 ]; exit $?; }

for tool in kwin_wayland xwd Xvfb xdotool convert python3 dbus-run-session; do
    command -v "$tool" >/dev/null || { fail "$tool is missing"; finish; }
done
for program in quillmark_layer_marker quillmark_click_target; do
    [ -x "$bin/$program" ] || { fail "$bin/$program is missing: build the linux preset"; finish; }
done

top=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-e2e-wayland.XXXXXX")
work=$top  # each KWin's logs and captures: a folder of its own below
rm -rf "$out"
mkdir -p "$out"
export XDG_RUNTIME_DIR=$top/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The installed binary carries a file capability that containers may refuse; a copy has none. Its
# name must stay kwin_wayland.
mkdir "$top/kwin"
kwin_copy=$top/kwin/kwin_wayland
cp "$(command -v kwin_wayland)" "$kwin_copy"

pids=()
display=
cleanup() {
    trap - EXIT INT TERM
    exec 7>&- 2>/dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -- "${pids[i]}" 2>/dev/null; done
    sleep 0.5
    cp -r "$top"/kwin-* "$out/" 2>/dev/null
    rm -rf "$top"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

free_display() {
    local n=${QM_E2E_DISPLAY:-42}
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo "$n"
}

# launch_kwin NAME KWIN-ARGS...: KWin nested in $display on the socket $WAYLAND_DISPLAY, in a process
# group of its own, and waits until it answers; sets the list of KWin's output windows.
launch_kwin() {
    local name=$1
    shift
    # The C locale and no full-session flag: nested KWin is steadier so.
    if [ -n "$kwin_root" ]; then
        # Inside the root /mnt shows this run's runtime folder (with a home of the case's own) and
        # /tmp/.X11-unix the X server.
        mkdir -p "$XDG_RUNTIME_DIR/home-$name"
        setsid unshare --mount --propagation private sh -c '
            root=$1 home=$2; shift 2
            mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount -t sysfs sys "$root/sys" &&
            mount -t tmpfs tmpfs "$root/tmp" && mkdir "$root/tmp/.X11-unix" "$root/tmp/kwin" &&
            mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mount --bind "$XDG_RUNTIME_DIR" "$root/mnt" &&
            cp "$root/usr/bin/kwin_wayland" "$root/tmp/kwin/kwin_wayland" &&
            exec chroot "$root" env -i PATH=/usr/bin:/bin HOME="/mnt/$home" LC_ALL=C XDG_RUNTIME_DIR=/mnt \
                DISPLAY="$DISPLAY" dbus-run-session -- /tmp/kwin/kwin_wayland "$@"' sh "$kwin_root" "home-$name" \
            --x11-display "$display" --socket "$WAYLAND_DISPLAY" "$@" >>"$work/kwin-$name.log" 2>&1 &
    else
        LC_ALL=C KDE_FULL_SESSION= setsid dbus-run-session -- "$kwin_copy" --x11-display "$display" \
            --socket "$WAYLAND_DISPLAY" "$@" >>"$work/kwin-$name.log" 2>&1 &
    fi
    kwin_group=-$!
    pids+=("$kwin_group")
    outputs=()
    local i
    for i in $(seq 100); do
        if [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; then
            mapfile -t outputs < <(xwininfo -root -tree | grep "KDE Wayland Compositor" | awk '{print $1}' | sort)
            [ ${#outputs[@]} -gt 0 ] && return 0
        fi
        sleep 0.2
    done
    fail "$name: KWin did not start (log: kwin-$name.log)"
    return 1
}

# start_kwin NAME X-WIDTH X-HEIGHT SCALE KWIN-ARGS...: Xvfb of that size and KWin nested in it with
# its output at that scale; sets DISPLAY, WAYLAND_DISPLAY and the list of KWin's output windows.
start_kwin() {
    local name=$1 width=$2 height=$3 scale=$4
    shift 4
    stop_kwin
    display=:$(free_display)
    setsid Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb-$name.log" 2>&1 &
    pids+=("-$!")
    local i
    for i in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=$display WAYLAND_DISPLAY=$socket_prefix$name
    launch_kwin "$name" --scale "$scale" "$@" || return 1
    # KWin 6 takes the output's scale from its stored output configuration, not from --scale: the first
    # start writes that configuration, which is then given the scale for a second start.
    local config=$XDG_RUNTIME_DIR/home-$name/.config/kwinoutputconfig.json
    if [ -n "$kwin_root" ] && [ "$scale" != 1 ]; then
        for i in $(seq 50); do [ -s "$config" ] && break; sleep 0.1; done
        kill -- "$kwin_group" 2>/dev/null
        for i in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || break; sleep 0.1; done
        sed -i -E "s/\"scale\": [0-9.]+/\"scale\": $scale/" "$config"
        launch_kwin "$name" --scale "$scale" "$@" || return 1
    fi
    # Several outputs open as windows on top of each other; laid side by side they can be captured.
    for i in "${!outputs[@]}"; do xdotool windowmove "${outputs[i]}" "$((i * width / ${#outputs[@]}))" 0; done
    # Neither the pointer nor its cursor image over what is judged.
    xdotool mousemove "$((width - 5))" "$((height - 5))"
}

stop_kwin() {
    exec 7>&- 2>/dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -- "${pids[i]}" 2>/dev/null; done
    pids=()
    sleep 0.5
}

# start_marker NAME: the driver, fed through a FIFO on descriptor 7.
start_marker() {
    rm -f "$work/marker.in"
    mkfifo "$work/marker.in"
    marker_out=$work/marker-$1.log
    # Its own Wayland requests logged too: whether a layer surface exists is read from them.
    WAYLAND_DEBUG=client QT_QPA_PLATFORM=offscreen setsid "$bin/quillmark_layer_marker" <"$work/marker.in" >"$marker_out" 2>&1 &
    pids+=("-$!")
    exec 7>"$work/marker.in"
    wait_line "$marker_out" '^ready' || { fail "$1: the marker driver did not start: $(tail -2 "$marker_out")"; return 1; }
}

wait_line() {
    local i
    for i in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
    return 1
}

# tell COMMAND...: one line to the driver each, then wait until all are done.
tell() {
    local before after line
    before=$(grep -c '^ok' "$marker_out")
    for line in "$@"; do echo "$line" >&7; done
    after=$((before + $#))
    local i
    for i in $(seq 100); do [ "$(grep -c '^ok' "$marker_out")" -ge "$after" ] && return 0; sleep 0.1; done
    fail "the marker driver did not answer: $*"
}

# check NAME OUTPUT-INDEX JUDGE-ARGS...: captures that output until the judge passes (the compositor
# draws on its own time), at most for about 10 s; the last capture is kept as NAME.png.
check() {
    local name=$1 output=${outputs[$2]} what=$3
    shift 3
    local verdict i
    for i in $(seq 20); do
        xwd -id "$output" | convert xwd:- "ppm:$work/capture.ppm" 2>/dev/null
        if verdict=$(python3 "$judge" "$what" "$work/capture.ppm" "$@"); then
            ok "$name: $verdict"
            return 0
        fi
        sleep 0.5
    done
    convert "ppm:$work/capture.ppm" "$work/$name.png" 2>/dev/null
    fail "$name: $verdict (capture: $name.png)"
}

grey=808080

# The marker's layer surfaces that exist now: made less destroyed, from the driver's Wayland log.
layer_surfaces() {
    echo $(($(grep -c 'get_layer_surface(' "$marker_out") - $(grep -c 'zwlr_layer_surface_v1@[0-9]*\.destroy(' "$marker_out")))
}
# mapped NAME COUNT: that many layer surfaces exist (none while nothing is to be seen).
mapped() {
    local i
    for i in $(seq 20); do [ "$(layer_surfaces)" = "$2" ] && { ok "$1: $2 layer surface(s)"; return 0; }; sleep 0.1; done
    fail "$1: $(layer_surfaces) layer surface(s), $2 expected"
}

run_cases() {
echo "== one output at scale 1, above a full-screen window"
if start_kwin scale1 1280 800 1 --width 1280 --height 800; then
    setsid "$bin/quillmark_click_target" >"$work/target.log" 2>&1 &
    pids+=("-$!")
    wait_line "$work/target.log" '^shown' || fail "the full-screen window did not show"
    if start_marker scale1; then
        tell "place 200 200 50 50" "ellipse 50 50"
        check rest-shows-nothing 0 empty 180 180 100 100 $grey
        mapped rest-maps-nothing 0
        tell "color ff0000"
        check red 0 shape 200 200 50 ff0000 $grey
        mapped red-is-mapped 1
        tell "color 008000"
        check green 0 shape 200 200 50 008000 $grey
        tell "color 0000ff"
        check blue 0 shape 200 200 50 0000ff $grey
        tell "place 600 400 50 50"
        check moved 0 shape 600 400 50 0000ff $grey
        check moved-away 0 empty 180 180 100 100 $grey
        # A click on the marker goes to the window beneath.
        xdotool mousemove 625 425 click 1
        if wait_line "$work/target.log" '^press 625 425$'; then
            ok "click-through: the window beneath got the click at 625,425"
        else
            fail "click-through: the window beneath reported $(grep '^press' "$work/target.log" | tail -1)"
        fi
        xdotool mousemove 1275 795
        # At rest with measuring on only the label shows, at (10, 30) inside the marker.
        tell "color 000000"
        mapped flash-over-maps-nothing 0
        tell "label 0"
        check label-at-rest 0 label 610 430
        check label-only 0 empty 600 400 50 30 $grey
        mapped label-is-mapped 1
        tell "nolabel"
        check label-hidden 0 empty 600 400 50 50 $grey
        mapped label-hidden-maps-nothing 0
        # The placement rule near the output's bottom-right corner flips the marker over the pointer.
        tell "color ff0000" "pointer 1270 790"
        check flip-at-corner 0 shape 1230 750 50 ff0000 $grey
        tell "pointer 100 100"
        check beside-pointer 0 shape 110 110 50 ff0000 $grey
        # A protocol error ends the connection: one line on standard error says so.
        tell "protocolerror"
        if wait_line "$marker_out" "^quillmark: the marker's Wayland connection ended: protocol error [0-9]* on zwlr_layer_shell_v1@"; then
            ok "protocol-error: $(grep "^quillmark: the marker's Wayland" "$marker_out")"
        else
            fail "protocol-error: no line on standard error ($(grep -v '^\[' "$marker_out" | tail -3 | tr '\n' ' '))"
        fi
    fi
fi

for scale in 2 1.5; do
    echo "== scale $scale"
    side=$(python3 -c "print(round(50 * $scale))")
    at=$(python3 -c "print(round(100 * $scale))")
    xsize=$(python3 -c "print(round(640 * $scale), round(400 * $scale))")
    # shellcheck disable=SC2086
    if start_kwin "scale$scale" $xsize "$scale" --width 640 --height 400 && start_marker "scale$scale"; then
        tell "place 100 100 50 50" "ellipse 50 50" "color ff0000"
        check "scale$scale-shape" 0 shape "$at" "$at" "$side" ff0000 000000
        check "scale$scale-crisp" 0 crisp "$at" "$at" "$side" "$scale"
        tell "color 000000" "label 0"
        check "scale$scale-label" 0 label "$(python3 -c "print(round(110 * $scale))")" \
            "$(python3 -c "print(round(130 * $scale))")"
    fi
done

echo "== two outputs side by side"
if start_kwin outputs2 2560 800 1 --width 1280 --height 800 --output-count 2 && start_marker outputs2; then
    tell "outputs"
    if grep -q '^output 1280 0 1280 800$' "$marker_out"; then
        ok "two outputs: $(grep '^output' "$marker_out" | tr '\n' ' ')"
    else
        fail "two outputs: $(grep '^output' "$marker_out" | tr '\n' ' ')"
    fi
    tell "ellipse 50 50" "color ff0000" "place 1300 100 50 50"
    check second-output 1 shape 20 100 50 ff0000 000000
    check not-on-first 0 empty 0 0 1280 800 000000
    # Beside a pointer on the second output; flipped at the first output's right edge, where the
    # second output begins, and at its bottom edge.
    tell "pointer 1500 200"
    check beside-pointer-second 1 shape 230 210 50 ff0000 000000
    tell "pointer 1260 300"
    check flip-at-output-edge 0 shape 1220 310 50 ff0000 000000
    tell "pointer 600 790"
    check flip-at-bottom 0 shape 610 750 50 ff0000 000000
    check gone-from-second 1 empty 0 0 1280 800 000000
    # The outputs change while the marker shows: the first output grows under the marker's place (its
    # window widened, the second one moved aside first). The marker, at the same global place, now lies
    # on the first output and is placed again there (KWin 5.27 leaves the second output where it was,
    # overlapping; the earlier output wins then).
    tell "place 1300 100 50 50"
    check before-outputs-change 1 shape 20 100 50 ff0000 000000
    xdotool windowmove "${outputs[1]}" 1500 0
    xdotool windowsize "${outputs[0]}" 1500 800
    for _ in $(seq 50); do
        tell "outputs"
        grep '^output' "$marker_out" | tail -2 | grep -qx "output 0 0 1500 800" && break
        sleep 0.2
    done
    check placed-again-on-outputs-change 0 shape 1300 100 50 ff0000 000000
fi

stop_kwin
}

# run_on NAME ROOT: every case on one KWin (ROOT empty: this machine's).
run_on() {
    kwin="$1: "
    kwin_root=$2
    work=$top/$1
    mkdir "$work"
    run_cases
    kwin=
}

run_on "kwin-$(dpkg-query -W -f '${Version}' kwin-wayland 2>/dev/null | sed 's/^[0-9]*://; s/-.*//')" ""
root=${QM_KWIN_ROOT:-/var/tmp/quillmark-trixie-root}
if [ "$(id -u)" = 0 ] && [ -x "$root/usr/bin/kwin_wayland" ] && command -v unshare >/dev/null; then
    # One run in the root at a time (tests/e2e/kwin/run.sh trixie unmounts and ends what runs there).
    exec 9>"$root.lock"
    flock 9
    run_on "kwin-$(chroot "$root" dpkg-query -W -f '${Version}' kwin-wayland | sed 's/^[0-9]*://; s/-.*//')" "$root"
elif [ "${QM_KWIN_ROOT_REQUIRED:-0}" = 1 ]; then
    fail "no Debian 13 root with KWin 6 at $root (tests/e2e/kwin/trixie_root.sh make), or not run as root"
else
    echo "no Debian 13 root with KWin 6 at $root: the cases ran on this machine's KWin only"
fi
finish
