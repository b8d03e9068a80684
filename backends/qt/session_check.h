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

// The notice shown and printed when the session is not X11, and the exit code that goes with it.
inline constexpr int kNotX11ExitCode = 2;
inline constexpr const char* kNotX11Notice =
    "このエディションは X11 セッションでのみ動作します。\n"
    "Wayland セッションでは、ほかのプログラムの上にあるマウスポインタの位置やキーの状態を読み取れません。\n"
    "X11 セッションでログインしてから起動してください。";
std::string NotX11Message(SessionKind kind);

}  // namespace qt
