#pragma once

#include <string>

#include "backends/win32/base/gdi_objects.h"
#include "forms/geometry.h"

namespace win32 {

// The window of one of our own window classes. The peer that created it is stored in the window's
// GWLP_USERDATA from WM_NCCREATE on; the window is destroyed with the peer, and the link is cut first so
// that no message of the destruction reaches a peer that is going away.
class OwnWindow {
  public:
    OwnWindow() = default;
    ~OwnWindow();
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

    HWND Handle() const { return handle_.get(); }

    // For the window procedure: the window now exists, or the system has destroyed it already.
    void Attach(HWND window) { handle_.reset(window); }
    void Forget() { (void)handle_.release(); }

  private:
    UniqueWindow handle_;
};

// The window procedure of every class of ours: finds the peer and hands the message to its
// HandleMessage. No exception may cross into the system's code that called us; the component layer
// has already passed the errors of the program's handlers to the application, so what is left is dropped.
template <class TPeer>
LRESULT RouteToPeer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<TPeer*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->Window().Attach(window);
    }
    auto* peer = reinterpret_cast<TPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!peer) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        peer->Window().Forget();
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return peer->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

// A window class registered for the life of the object.
class RegisteredClass {
  public:
    RegisteredClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon = nullptr,
                    HICON smallIcon = nullptr);
    ~RegisteredClass();
    RegisteredClass(const RegisteredClass&) = delete;
    RegisteredClass& operator=(const RegisteredClass&) = delete;

  private:
    HINSTANCE instance_;
    const wchar_t* name_;
};

// Creates a standard control (button, trackbar) as a child of the parent window. Throws when the
// system refuses.
UniqueWindow CreateControlWindow(HWND parent, HINSTANCE instance, const wchar_t* className,
                                 const std::string& text, DWORD style, const forms::Rect& bounds, int id);

// Places a child window at the bounds given in its parent's client coordinates.
void MoveChildWindow(HWND window, const forms::Rect& bounds);

// Shows or hides a child window without touching the activation of its top-level window.
void ShowChildWindow(HWND window, bool visible);

// Throws std::system_error for the calling thread's last error.
[[noreturn]] void ThrowLastError(const char* what);

}  // namespace win32
