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

// The notice shown and printed when the session is neither X11 nor Plasma on Wayland, and the exit
// code that goes with it.
inline constexpr int kNotX11ExitCode = 2;
inline constexpr const char* kNotX11Notice =
    "このエディションは X11 セッションと KDE Plasma の Wayland セッションで動作します。\n"
    "ほかの Wayland セッション (GNOME、sway など) "
    "では、ほかのプログラムの上にあるマウスポインタの位置やキーの状態を読み取れません。\n"
    "X11 セッションか KDE Plasma の Wayland セッションでログインしてから起動してください。";
std::string NotX11Message(SessionKind kind);

}  // namespace qt
