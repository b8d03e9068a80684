#include "backends/win32/peers/peer_label.h"

#include <windowsx.h>

#include <string>

#include "backends/win32/base/text.h"

namespace win32 {

LRESULT CALLBACK LabelWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToPeer<LabelWindow>(window, message, wParam, lParam);
}

LabelWindow::LabelWindow(FormWindow& parent, forms::Label& label) : parent_(parent), label_(label) {
    const forms::Rect& bounds = label.Bounds();
    const std::wstring caption = Widen(label.Caption());
    // Where a caption runs wider than designed (another face), the label made earlier stays on top.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (label.Visible() ? WS_VISIBLE : 0);
    ::CreateWindowExW(0, kClassName, caption.c_str(), style, bounds.left, bounds.top, bounds.width,
                      bounds.height, parent.Handle(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(parent.NextControlId())),
                      parent.Instance(), this);
    if (!Handle()) ThrowLastError("CreateWindowExW");
}

void LabelWindow::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Caption:
            ::SetWindowTextW(Handle(), Widen(label_.Caption()).c_str());
            Repaint();
            break;
        case forms::Prop::Bounds:
            MoveChildWindow(Handle(), label_.Bounds());
            Repaint();
            break;
        case forms::Prop::Visible:
            ShowChildWindow(Handle(), label_.Visible());
            break;
        case forms::Prop::Font:
        case forms::Prop::BackColor:
            Repaint();
            break;
        default:
            break;
    }
}

// The real extent of the caption in the label's font: the auto width, and on the marker the size of the
// circle around the distance, follow from it.
forms::Size LabelWindow::MeasureText() {
    const WindowDc dc(Handle());
    const SelectedObject font(dc.Get(), parent_.FontFor(label_.ControlFont()));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.Get(), &metrics);
    const std::wstring caption = Widen(label_.Caption());
    SIZE extent{};
    if (!caption.empty()) {
        ::GetTextExtentPoint32W(dc.Get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
    }
    return {static_cast<int>(extent.cx), static_cast<int>(metrics.tmHeight)};
}

forms::Color LabelWindow::BackgroundColor() const {
    return label_.PaintColor();
}

void LabelWindow::Repaint() {
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT LabelWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint fills the whole label
        case WM_PAINT:
            return OnPaint();
        case WM_GETFONT:  // as a static control answers, for accessibility tools and tests
            return reinterpret_cast<LRESULT>(parent_.FontFor(label_.ControlFont()));
        case WM_LBUTTONDOWN:
            return OnLeftButtonDown();
        case WM_LBUTTONUP:
            return OnLeftButtonUp(lParam);
        case WM_MOUSEMOVE:
            return OnMouseMove(lParam);
        default:
            return ::DefWindowProcW(Handle(), message, wParam, lParam);
    }
}

LRESULT LabelWindow::OnPaint() {
    const PaintScope paint(Handle());
    HDC dc = paint.Get();
    RECT client{};
    ::GetClientRect(Handle(), &client);
    ::SetDCBrushColor(dc, ColorRef(BackgroundColor()));
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    const forms::Font& font = label_.ControlFont();
    const SelectedObject selected(dc, parent_.FontFor(font));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ColorRef(font.color));
    const std::wstring caption = Widen(label_.Caption());
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &client,
                DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
    return 0;
}

// A click is a press and a release on the label; the capture lets the release be seen wherever it happens.
LRESULT LabelWindow::OnLeftButtonDown() {
    ::SetCapture(Handle());
    return 0;
}

LRESULT LabelWindow::OnLeftButtonUp(LPARAM lParam) {
    if (::GetCapture() != Handle()) return 0;
    ::ReleaseCapture();
    RECT client{};
    ::GetClientRect(Handle(), &client);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (::PtInRect(&client, at)) label_.UserClick();
    return 0;
}

LRESULT LabelWindow::OnMouseMove(LPARAM lParam) {
    label_.UserMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}

}  // namespace win32
