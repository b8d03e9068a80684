/*
 * Tells from environment variables, and an X11 probe the caller supplies, whether the session is
 * X11, a KDE, GNOME or other Wayland session, or has no usable display, and words the message
 * shown when it cannot run.
 */
#include "backends/linux/startup/session_check.h"

#include <string_view>

namespace qt {

namespace {

// A null and an empty value both count as unset.
bool Set(const char* value) {
    return value && *value;
}

// XDG_SESSION_TYPE, where the login manager set it, says what the session is; a WAYLAND_DISPLAY
// left in the user's systemd environment by an earlier Wayland login does not. Only without a type
// (a terminal, a session started by hand) does WAYLAND_DISPLAY tell.
bool WaylandSession(const std::function<const char*(const char*)>& environment) {
    const char* named = environment("XDG_SESSION_TYPE");
    const std::string_view type = named ? named : "";
    if (type == "x11") return false;
    if (type == "wayland") return true;
    return Set(environment("WAYLAND_DISPLAY"));
}

}  // namespace

bool DesktopListNames(const char* desktops, std::string_view desktop) {
    // Compares each colon-separated entry exactly: "ubuntu:GNOME" with "GNOME" fails on "ubuntu",
    // then the last entry, with no colon left, matches. Null gives false.
    std::string_view rest = desktops ? desktops : "";
    while (!rest.empty()) {
        const std::size_t cut = rest.find(':');
        if (rest.substr(0, cut) == desktop) return true;
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return false;
}

SessionKind DetectSession(const std::function<const char*(const char*)>& environment,
                          const std::function<bool()>& x11Answers) {
    // Wayland is decided first, so a Wayland session never reaches the X11 probe.
    if (WaylandSession(environment)) {
        const char* desktops = environment("XDG_CURRENT_DESKTOP");
        if (DesktopListNamesKde(desktops)) return SessionKind::KdeWayland;
        return DesktopListNames(desktops, "GNOME") ? SessionKind::GnomeWayland : SessionKind::Wayland;
    }
    // The probe runs only when DISPLAY is set.
    if (!Set(environment("DISPLAY")) || !x11Answers()) return SessionKind::NoDisplay;
    return SessionKind::X11;
}

std::string NotX11Message(SessionKind kind) {
    std::string message =
        "quillmark: this edition needs an X11 session or a GNOME or KDE Plasma Wayland session: ";
    if (kind == SessionKind::Wayland) {
        message +=
            "this is another Wayland session, where no program can read the pointer position or the "
            "keys over other programs' windows.";
    } else if (kind == SessionKind::KdeWayland) {
        message += "KWin does not answer on the session bus, or Xwayland's display cannot be opened.";
    } else if (kind == SessionKind::GnomeWayland) {
        message += "GNOME Shell does not answer on the session bus, or Xwayland's display cannot be opened.";
    } else {
        message += "no X11 display could be opened (DISPLAY is unset or its server does not answer).";
    }
    // Every message ends with the same advice and a newline.
    return message +
           " Log in to an X11 session or a GNOME or KDE Plasma Wayland session and start it again.\n";
}

}  // namespace qt
