// The Linux edition's reading of the session it starts in, from the environment alone.
#include "backends/linux/startup/session_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using qt::SessionKind;

// Each case gives a whole environment, with unset names left out, and whether an X11 server
// answers. A session type of x11 or wayland decides over any WAYLAND_DISPLAY, and the desktop name
// picks the KDE or GNOME variant.
TEST(SessionCheck, TheSessionTypeOutranksAWaylandDisplayLeftBehind) {
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        bool x11Answers;
        // A type of tty, or an empty type, decides nothing. Then a non-empty WAYLAND_DISPLAY with
        // KDE or GNOME in XDG_CURRENT_DESKTOP picks that desktop's Wayland kind, and empty values
        // fall through to DISPLAY.
        SessionKind kind;
    } cases[] = {
        {"X11 login", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, true, SessionKind::X11},
        {"X11 Plasma login with a stale WAYLAND_DISPLAY",
         {{"XDG_SESSION_TYPE", "x11"},
          {"WAYLAND_DISPLAY", "wayland-0"},
          {"XDG_CURRENT_DESKTOP", "KDE"},
          {"DISPLAY", ":0"}},
         true,
         SessionKind::X11},
        {"Plasma on Wayland",
         {{"XDG_SESSION_TYPE", "wayland"},
          {"WAYLAND_DISPLAY", "wayland-0"},
          {"XDG_CURRENT_DESKTOP", "KDE"},
          {"DISPLAY", ":1"}},
         true,
         SessionKind::KdeWayland},
        {"Wayland by type alone",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}},
         true,
         SessionKind::Wayland},
        {"no type, a Wayland display, Plasma",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":1"}},
         true,
         SessionKind::KdeWayland},
        {"type tty, a Wayland display, GNOME",
         {{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
         true,
         SessionKind::GnomeWayland},
        {"GNOME's X11 session with a Wayland display left behind",
         {{"XDG_SESSION_TYPE", "x11"},
          {"WAYLAND_DISPLAY", "wayland-0"},
          {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
          {"DISPLAY", ":0"}},
         true,
         SessionKind::X11},
        {"sway",
         {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "sway"}, {"DISPLAY", ":0"}},
         true,
         SessionKind::Wayland},
        {"empty type and empty Wayland display",
         {{"XDG_SESSION_TYPE", ""}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
         true,
         SessionKind::X11},
        {"X11 login whose server does not answer",
         {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}},
         false,
         SessionKind::NoDisplay},
        {"X11 type without DISPLAY",
         {{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         true,
         SessionKind::NoDisplay},
        {"nothing set", {}, true, SessionKind::NoDisplay},
    };
    for (const auto& c : cases) {
        // The lookup returns nullptr for any name the case leaves out, as getenv does for unset
        // variables.
        const auto environment = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        // The second argument reports whether the X11 server answers. x11 with no answer, or x11
        // with no DISPLAY, gives NoDisplay even when a Wayland display is set.
        EXPECT_EQ(qt::DetectSession(environment, [&c] { return c.x11Answers; }), c.kind) << c.name;
    }
}

}  // namespace
