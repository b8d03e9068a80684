// Runs inside KWin and only reports what KWin knows to the program's own D-Bus service: where the
// pointer is, the presses of the keys the program asks for, and the outputs' places. Every rule
// (when to poll, flash, place the marker) stays in the program.
var service = "org.example.quillmark";
var path = "/Helper";
var helper = "org.example.quillmark.Helper";
// The version of the program's interface that this script speaks, written in when the program is built.
var interfaceVersion = Number("@QM_HELPER_INTERFACE_VERSION@") | 0;
// The name the program loads this script under.
var pluginName = "quillmark-reporter";

// Once the program has left the bus (killed, crashed) the script takes itself out of KWin, and its
// shortcuts go with it: the keys reach the programs in front again. KWin scripts receive no D-Bus
// signals, so the bus is asked at each press of a key and now and then while the pointer moves.
var ownerCheckGapMs = 10000;
var ownerCheckedAt = 0;
var leaving = false;

function leave() {
    if (leaving) return;
    leaving = true;
    callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", pluginName);
}

function checkProgramRuns() {
    ownerCheckedAt = Date.now();
    callDBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", service,
        function (owned) {
            if (!owned) leave();
        });
}

function checkProgramRunsNowAndThen() {
    if (Date.now() - ownerCheckedAt >= ownerCheckGapMs) checkProgramRuns();
}

// Motion is reported at once, then at most once per reportGapMs while the pointer keeps moving (the
// program polls every 100 ms), with the last place once it stops; at rest nothing is sent.
var reportGapMs = 100;
var sentX = null;
var sentY = null;
var gap = new QTimer();
gap.singleShot = true;
gap.interval = reportGapMs;

function reportPointer() {
    var at = workspace.cursorPos;
    if (at.x === sentX && at.y === sentY) return false;
    sentX = at.x;
    sentY = at.y;
    callDBus(service, path, helper, "PointerMoved", at.x, at.y);
    checkProgramRunsNowAndThen();
    return true;
}

// While the gap runs the script is not called for each motion event (a 1000 Hz mouse sends a
// thousand a second): it listens again only once the pointer has stopped.
function pointerMoved() {
    workspace.cursorPosChanged.disconnect(pointerMoved);
    reportPointer();
    gap.start();
}

gap.timeout.connect(function () {
    if (reportPointer()) gap.start();
    else workspace.cursorPosChanged.connect(pointerMoved);
});

// The outputs as "x y width height" per output, ";" between them, in KWin's logical pixels.
function outputRects() {
    var rects = [];
    if (workspace.screens !== undefined) {
        for (var i = 0; i < workspace.screens.length; ++i) rects.push(workspace.screens[i].geometry);
    } else {
        for (var n = 0; n < workspace.numScreens; ++n) rects.push(workspace.clientArea(KWin.ScreenArea, n, 1));
    }
    return rects.map(function (r) { return r.x + " " + r.y + " " + r.width + " " + r.height; }).join(";");
}

function reportOutputs() {
    callDBus(service, path, helper, "OutputsChanged", outputRects());
}

// KWin 6 tells of an output whose mode or scale changed only on that output, not on the workspace.
var watchedOutputs = [];
function watchOutputs() {
    if (workspace.screens === undefined) return;
    var current = workspace.screens;
    watchedOutputs = watchedOutputs.filter(function (output) { return current.indexOf(output) >= 0; });
    current.forEach(function (output) {
        if (watchedOutputs.indexOf(output) >= 0) return;
        watchedOutputs.push(output);
        output.geometryChanged.connect(reportOutputs);
    });
}

// The program names the keys it wants (say "F2 F3 Escape"); each becomes a global shortcut of its
// own, so that System Settings lists it, under the title the program gives it in its language, and the
// user may move it to another key there. The shortcut's id stays the same in every language.
function takeKeys(names) {
    String(names).split(" ").forEach(function (key) {
        if (key === "") return;
        callDBus(service, path, helper, "KeyTitle", key, function (title) {
            registerShortcut("Quillmark " + key, String(title), key, function () {
                callDBus(service, path, helper, "KeyPressed", key);
                checkProgramRuns();
            });
        });
    });
}

function startReporting() {
    workspace.cursorPosChanged.connect(pointerMoved);
    ["screensChanged", "numberScreensChanged", "screenResized", "virtualScreenGeometryChanged"].forEach(function (name) {
        if (workspace[name] !== undefined) workspace[name].connect(reportOutputs);
    });
    if (workspace.screensChanged !== undefined) workspace.screensChanged.connect(watchOutputs);
    watchOutputs();
    callDBus(service, path, helper, "WantedKeys", takeKeys);
    reportOutputs();
    reportPointer();
}

// The first call: the program learns that the script runs and which version it speaks. A program of
// another version is told nothing more, and no key is taken for it.
callDBus(service, path, helper, "Hello", interfaceVersion, "KWin script", function (programVersion) {
    if (Number(programVersion) === interfaceVersion) startReporting();
    else print("quillmark-reporter: the program speaks version " + programVersion + ", this script " + interfaceVersion);
});
