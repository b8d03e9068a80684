#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "forms/geometry.h"

namespace win32 {

struct WindowDestroyer {
    void operator()(HWND window) const { ::DestroyWindow(window); }
};
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
struct MenuDestroyer {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
struct IconDestroyer {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
};

// Every handle kind below is a distinct pointer type, so std::unique_ptr owns it directly.
template <class THandle, class TDeleter>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<THandle>, TDeleter>;

using UniqueWindow = UniqueHandle<HWND, WindowDestroyer>;
using UniqueFont = UniqueHandle<HFONT, GdiObjectDeleter>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectDeleter>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectDeleter>;
using UniqueRegion = UniqueHandle<HRGN, GdiObjectDeleter>;
using UniqueMenu = UniqueHandle<HMENU, MenuDestroyer>;
using UniqueIcon = UniqueHandle<HICON, IconDestroyer>;

inline COLORREF ColorRef(forms::Color color) {
    return RGB(forms::RedOf(color), forms::GreenOf(color), forms::BlueOf(color));
}

// A window's device context outside WM_PAINT, released at the end of the scope.
class WindowDc {
  public:
    explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC Get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

// BeginPaint and EndPaint around the drawing of one WM_PAINT.
class PaintScope {
  public:
    explicit PaintScope(HWND window) : window_(window) { dc_ = ::BeginPaint(window, &paint_); }
    ~PaintScope() { ::EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC Get() const { return dc_; }

  private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// A memory device context compatible with another one, for copying bitmaps.
class MemoryDc {
  public:
    explicit MemoryDc(HDC compatibleWith) : dc_(::CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc() {
        if (dc_) ::DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC Get() const { return dc_; }

  private:
    HDC dc_;
};

// Selects a GDI object into a device context and puts the previous one back at the end of the scope,
// so that the object can be deleted afterwards.
class SelectedObject {
  public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace win32
