#pragma once

#include <string>

namespace qt {

// Where the program finds itself at start: an X11 session, or one it cannot work in.
enum class SessionKind {
    X11,
    Wayland,    // an X display may answer (XWayland), but it sees the pointer only over X windows
    NoDisplay,  // no X server answers
};

SessionKind DetectSession();

// The exit code when the session is not X11, and the line printed on standard error then (English
// in every language; the box shows the catalogue's NeedsX11Session).
inline constexpr int kNotX11ExitCode = 2;
std::string NotX11Message(SessionKind kind);

}  // namespace qt
