#pragma once

#include <string>

namespace qt {

// Where the program finds itself at start: an X11 session, or one it cannot work in.
enum class SessionKind {
    X11,
    // Plasma on Wayland by its environment (XDG_CURRENT_DESKTOP names KDE): the program works there
    // once KWin answers on the session bus and Xwayland's display answers.
    KdeWayland,
    Wayland,    // an X display may answer (XWayland), but it sees the pointer only over X windows
    NoDisplay,  // no X server answers
};

SessionKind DetectSession();

// Whether a desktop list as in XDG_CURRENT_DESKTOP ("KDE", "ubuntu:GNOME") names KDE.
bool DesktopListNamesKde(const char* desktops);

// The exit code when the session is neither X11 nor Plasma on Wayland, and the line printed on
// standard error then (English in every language; the box shows the catalogue's NeedsX11Session).
inline constexpr int kNotX11ExitCode = 2;
std::string NotX11Message(SessionKind kind);

}  // namespace qt
