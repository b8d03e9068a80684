#pragma once

#include <string>

#include "backends/linux/startup/session_check.h"

// Xlib's display type, declared here so that no Xlib macro reaches Qt code.
struct _XDisplay;

namespace qt {

// What every session is started with.
struct SessionStart {
    _XDisplay* display;      // Qt's X display (Xwayland's on a Wayland desktop)
    std::string sessionBus;  // the session bus's address; empty when there is none
    bool startedAtLogon;     // started by the autostart entry: no one asked, so a refusal shows no box
};

// Whether the program runs in this kind of session.
bool SessionSupported(SessionKind kind);

// Makes the session's platform and its marker and runs the program on them; the exit code
// (kNotX11ExitCode for a kind the program does not run in).
int RunSession(SessionKind kind, const SessionStart& start);

// The box that tells the user the program cannot run here, in the environment's language.
void ShowRefusalBox();

}  // namespace qt
