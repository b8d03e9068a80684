/*
 * Shows a bitmap resource in a child window of the form, with `ImageWindow` as that window's peer.
 * The constructor loads the picture and records its size before creating the window. `Changed`
 * moves, hides or shows the window; it does not reload the picture. Painting first fills the box
 * with the form's background brush, then copies the picture over it, either stretched or clipped.
 */
#include "backends/win32/peers/peer_image.h"

#include <algorithm>
#include <string>

#include "backends/win32/base/text.h"

namespace win32 {

LRESULT CALLBACK ImageWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToPeer<ImageWindow>(window, message, wParam, lParam);
}

ImageWindow::ImageWindow(FormWindow& parent, forms::Image& image) : parent_(parent), image_(image) {
    // The picture and its size are set before the window exists, so no message to the new window
    // finds them unset.
    LoadPicture();
    const forms::Rect& bounds = image.Bounds();
    const DWORD style = WS_CHILD | (image.Visible() ? WS_VISIBLE : 0);
    ::CreateWindowExW(0, kClassName, L"", style, bounds.left, bounds.top, bounds.width, bounds.height,
                      parent.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(parent.NextControlId())),
                      parent.Instance(), this);
    if (!Handle()) ThrowLastError("CreateWindowExW");
}

void ImageWindow::LoadPicture() {
    const std::wstring name = Widen(image_.ResourceName());
    // A failed load leaves `picture_` empty, and painting then skips the picture.
    picture_.reset(static_cast<HBITMAP>(
        ::LoadImageW(parent_.Instance(), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    // Reset first, so a failed load or a failed `GetObjectW` leaves the size at zero by zero.
    pictureSize_ = {};
    BITMAP info{};
    if (picture_ && ::GetObjectW(picture_.get(), sizeof(info), &info))
        pictureSize_ = {info.bmWidth, info.bmHeight};
}

void ImageWindow::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Bounds:
            MoveChildWindow(Handle(), image_.Bounds());
            ::InvalidateRect(Handle(), nullptr, TRUE);
            break;
        case forms::Prop::Visible:
            ShowChildWindow(Handle(), image_.Visible());
            break;
        default:
            break;
    }
}

// Mouse moves over the picture stay here: they are not moves over the form's bare background.
LRESULT ImageWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint fills the whole box
        case WM_PAINT:
            return OnPaint();
        default:
            return ::DefWindowProcW(Handle(), message, wParam, lParam);
    }
}

LRESULT ImageWindow::OnPaint() {
    const PaintScope paint(Handle());
    RECT box{};
    ::GetClientRect(Handle(), &box);
    ::FillRect(paint.Get(), &box, parent_.BackgroundBrush());
    if (picture_) DrawPicture(paint.Get(), box);
    return 0;
}

// When not stretched, the copy is clipped to the smaller of the two sizes. For example, a 100×50
// picture in an 80×40 box copies its top-left 80×40 pixels.
void ImageWindow::DrawPicture(HDC dc, const RECT& box) const {
    const MemoryDc source(dc);
    const SelectedObject selected(source.Get(), picture_.get());
    // With stretching, a 100×50 picture in a 200×100 box is drawn twice as large.
    if (image_.Stretch()) {
        // Halftone keeps a scaled-down picture smooth instead of dropping rows and columns.
        ::SetStretchBltMode(dc, HALFTONE);
        ::SetBrushOrgEx(dc, 0, 0, nullptr);
        ::StretchBlt(dc, 0, 0, box.right, box.bottom, source.Get(), 0, 0, pictureSize_.cx, pictureSize_.cy,
                     SRCCOPY);
        return;
    }
    ::BitBlt(dc, 0, 0, std::min(box.right, pictureSize_.cx), std::min(box.bottom, pictureSize_.cy),
             source.Get(), 0, 0, SRCCOPY);
}

}  // namespace win32
