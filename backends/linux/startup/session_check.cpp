#include "backends/linux/startup/session_check.h"

#include <cstdlib>
#include <string_view>

#include "backends/linux/x11/x11_session.h"

namespace qt {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool DesktopListNames(const char* desktops, std::string_view desktop) {
    std::string_view rest = desktops ? desktops : "";
    while (!rest.empty()) {
        const std::size_t cut = rest.find(':');
        if (rest.substr(0, cut) == desktop) return true;
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return false;
}

SessionKind DetectSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (Set("WAYLAND_DISPLAY") || (type && std::string_view(type) == "wayland")) {
        const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
        if (DesktopListNamesKde(desktops)) return SessionKind::KdeWayland;
        return DesktopListNames(desktops, "GNOME") ? SessionKind::GnomeWayland : SessionKind::Wayland;
    }
    if (!Set("DISPLAY") || !X11DisplayAnswers(nullptr)) return SessionKind::NoDisplay;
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
    return message +
           " Log in to an X11 session or a GNOME or KDE Plasma Wayland session and start it again.\n";
}

}  // namespace qt
