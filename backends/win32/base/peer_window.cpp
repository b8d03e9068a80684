#include "backends/win32/base/peer_window.h"

#include <system_error>

#include "backends/win32/base/text.h"

namespace win32 {

OwnWindow::~OwnWindow() {
    if (handle_) ::SetWindowLongPtrW(handle_.get(), GWLP_USERDATA, 0);
}

RegisteredClass::RegisteredClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon,
                                 HICON smallIcon)
    : instance_(instance), name_(name) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // Double clicks are not asked for: a quick second click on a link counts as a click of its own.
    info.style = 0;
    info.lpfnWndProc = procedure;
    info.hInstance = instance;
    info.hIcon = icon;
    info.hIconSm = smallIcon;
    // No class cursor and no class brush: WM_SETCURSOR and WM_ERASEBKGND decide per window.
    info.lpszClassName = name;
    if (!::RegisterClassExW(&info)) ThrowLastError("RegisterClassExW");
}

RegisteredClass::~RegisteredClass() {
    ::UnregisterClassW(name_, instance_);
}

UniqueWindow CreateControlWindow(HWND parent, HINSTANCE instance, const wchar_t* className,
                                 const std::string& text, DWORD style, const forms::Rect& bounds, int id) {
    const std::wstring wideText = Widen(text);
    HWND window = ::CreateWindowExW(0, className, wideText.c_str(), WS_CHILD | style, bounds.left, bounds.top,
                                    bounds.width, bounds.height, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!window) ThrowLastError("CreateWindowExW");
    return UniqueWindow(window);
}

void MoveChildWindow(HWND window, const forms::Rect& bounds) {
    ::SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowChildWindow(HWND window, bool visible) {
    ::ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

void ThrowLastError(const char* what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

}  // namespace win32
