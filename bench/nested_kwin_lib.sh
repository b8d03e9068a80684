# Sourced by the benchmarks that run the marker driver in a nested KWin: a work folder, a runtime
# folder of its own, a copy of kwin_wayland (a copy has no file capability) and an Xvfb display for
# KWin's output windows. Sets work, n (the display number), xvfb (its pid) and kwin (empty until the
# caller starts KWin); the caller's EXIT trap ends them.
#
#   bench_nested_kwin_setup NAME
bench_nested_kwin_setup() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-$1.XXXXXX")
    export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkdir "$work/kwin"
    cp "$(command -v kwin_wayland)" "$work/kwin/kwin_wayland"
    n=${QM_E2E_DISPLAY:-42}
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    setsid Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    kwin=
}
