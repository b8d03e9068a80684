#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qt {

// Where the program finds itself at start: an X11 session, or one it cannot work in.
enum class SessionKind {
    X11,
    // Plasma on Wayland by its environment (XDG_CURRENT_DESKTOP names KDE): the program works there
    // once KWin answers on the session bus and Xwayland's display answers.
    KdeWayland,
    // GNOME on Wayland (XDG_CURRENT_DESKTOP names GNOME, as "GNOME" or "ubuntu:GNOME"): the program
    // works there through its GNOME Shell extension once GNOME Shell and Xwayland's display answer.
    GnomeWayland,
    Wayland,    // an X display may answer (XWayland), but it sees the pointer only over X windows
    NoDisplay,  // no X server answers
};

// The session as its environment names it (`environment` reads a variable, null when unset);
// `x11Answers` tells whether the X server of $DISPLAY answers, and is asked only when it matters.
SessionKind DetectSession(const std::function<const char*(const char*)>& environment,
                          const std::function<bool()>& x11Answers);

// Whether a desktop list as in XDG_CURRENT_DESKTOP ("KDE", "ubuntu:GNOME") names the desktop.
bool DesktopListNames(const char* desktops, std::string_view desktop);
inline bool DesktopListNamesKde(const char* desktops) {
    return DesktopListNames(desktops, "KDE");
}

// The exit code when the session is neither X11 nor Plasma or GNOME on Wayland, and the line printed on
// standard error then (English in every language; the box shows the catalogue's NeedsX11Session).
inline constexpr int kNotX11ExitCode = 2;
std::string NotX11Message(SessionKind kind);

}  // namespace qt
