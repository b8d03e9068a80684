#include "backends/win32/peers/peer_form.h"

#include <windowsx.h>

#include <string>

#include "backends/win32/base/text.h"
#include "backends/win32/peers/win32_toolkit.h"
#include "forms/application.h"

namespace win32 {

namespace {

// No WS_CLIPCHILDREN on framed forms: group boxes do not paint their inside, the form's erase does.
DWORD StyleOf(FormKind kind, const forms::FormDesign& design) {
    switch (kind) {
        case FormKind::Main:
        case FormKind::Borderless:
            return WS_POPUP;
        case FormKind::Marker:
            return WS_POPUP | WS_CLIPCHILDREN;
        case FormKind::Dialog:
            return WS_POPUP | WS_CAPTION | WS_SYSMENU;
        case FormKind::Sizeable:
            break;
    }
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    if (design.minimizeButton) style |= WS_MINIMIZEBOX;
    if (design.maximizeButton) style |= WS_MAXIMIZEBOX;
    return style;
}

DWORD ExStyleOf(FormKind kind) {
    switch (kind) {
        case FormKind::Main:
            return WS_EX_TOOLWINDOW;
        case FormKind::Marker:
            return WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        case FormKind::Dialog:
            return WS_EX_DLGMODALFRAME;
        case FormKind::Borderless:
        case FormKind::Sizeable:
            break;
    }
    return 0;
}

const wchar_t* CursorId(forms::Cursor cursor) {
    return cursor == forms::Cursor::HandPoint ? IDC_HAND : IDC_ARROW;
}

UniqueBrush SolidBrush(forms::Color color) {
    return UniqueBrush(::CreateSolidBrush(ColorRef(color)));
}

bool IsPushButton(HWND control) {
    const auto code = ::SendMessageW(control, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

bool IsTabStop(HWND control) {
    return (::GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0;
}

int CALLBACK NoteFaceFound(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                           LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(const std::wstring& face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const WindowDc screen(nullptr);
    ::EnumFontFamiliesExW(screen.Get(), &query, &NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The face of the system's message boxes: its interface face in its own language ("Segoe UI").
std::wstring SystemMessageFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return L"MS Shell Dlg 2";
    return metrics.lfMessageFont.lfFaceName;
}

// The forms are laid out for a proportional Japanese face. Where the one they name is missing, the
// nearest installed proportional face keeps the captions at their designed widths; the system's own
// substitute may be a fixed-pitch face that runs wider.
std::wstring InstalledFace(const std::string& designed) {
    if (designed == forms::kSystemUiFace) return SystemMessageFace();
    std::wstring face = Widen(designed);
    if (FaceInstalled(face)) return face;
    for (const wchar_t* nearest : {L"MS PGothic", L"IPAPGothic", L"Meiryo UI", L"Yu Gothic UI"}) {
        if (FaceInstalled(nearest)) return nearest;
    }
    return face;
}

}  // namespace

LRESULT CALLBACK FormWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToPeer<FormWindow>(window, message, wParam, lParam);
}

FormWindow::FormWindow(Win32Toolkit& toolkit, forms::Form& form, FormWindow* mainWindow)
    : toolkit_(toolkit),
      form_(form),
      kind_(form.Kind()),
      style_(StyleOf(kind_, form.Design())),
      exStyle_(ExStyleOf(kind_)),
      background_(SolidBrush(form.BackColor())) {
    CreateNativeWindow(mainWindow ? mainWindow->Handle() : nullptr);
    toolkit_.AddForm(*this);
}

FormWindow::~FormWindow() {
    toolkit_.RemoveForm(*this);
}

HINSTANCE FormWindow::Instance() const {
    return toolkit_.Instance();
}

void FormWindow::CreateNativeWindow(HWND owner) {
    const forms::Rect& bounds = form_.Bounds();
    const SIZE outer = OuterSize();
    const std::wstring caption = Widen(form_.Caption());
    const wchar_t* className = kind_ == FormKind::Main ? kMainClassName : kClassName;
    ::CreateWindowExW(exStyle_, className, caption.c_str(), style_, bounds.left, bounds.top, outer.cx,
                      outer.cy, owner, nullptr, Instance(), this);
    if (!Handle()) ThrowLastError("CreateWindowExW");
    if (kind_ == FormKind::Marker) {
        // Opaque everywhere except the pure black pixels, which are invisible and let clicks through.
        ::SetLayeredWindowAttributes(Handle(), RGB(0, 0, 0), 255, LWA_COLORKEY | LWA_ALPHA);
    }
}

bool FormWindow::TakesDialogKeys() const {
    return (kind_ == FormKind::Dialog || kind_ == FormKind::Sizeable) && ::IsWindowVisible(Handle());
}

HFONT FormWindow::FontFor(const forms::Font& font) {
    const FontKey key{font.face, font.pixelHeight, font.bold, font.underline};
    const auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second.get();
    const std::wstring face = InstalledFace(font.face);
    // A negative height asks for the character height, as the forms are designed.
    UniqueFont created(::CreateFontW(
        -font.pixelHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, font.underline ? TRUE : FALSE,
        FALSE, font.face == forms::kSystemUiFace ? DEFAULT_CHARSET : SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
    if (!created) return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    HFONT handle = created.get();
    fonts_.emplace(key, std::move(created));
    return handle;
}

SIZE FormWindow::OuterSize() const {
    const forms::Rect& bounds = form_.Bounds();
    RECT outer{0, 0, bounds.width, bounds.height};
    ::AdjustWindowRectEx(&outer, style_, FALSE, exStyle_);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void FormWindow::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Caption:
            ::SetWindowTextW(Handle(), Widen(form_.Caption()).c_str());
            break;
        case forms::Prop::Bounds:
            ApplyBounds();
            break;
        case forms::Prop::Visible:
            ApplyVisible();
            break;
        case forms::Prop::BackColor:
            ApplyBackColor();
            break;
        case forms::Prop::Cursor:
            ApplyCursor();
            break;
        default:
            break;
    }
}

void FormWindow::ApplyBounds() {
    const forms::Rect& bounds = form_.Bounds();
    const SIZE outer = OuterSize();
    ::SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, outer.cx, outer.cy,
                   SWP_NOACTIVATE | SWP_NOZORDER);
}

void FormWindow::ApplyVisible() {
    HWND window = Handle();
    const bool visible = form_.Visible();
    switch (kind_) {
        case FormKind::Main:  // never told to show
        case FormKind::Marker:
        case FormKind::Borderless:
            ::ShowWindow(window, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
            return;
        case FormKind::Dialog:
        case FormKind::Sizeable:
            break;
    }
    if (!visible) {
        ::ShowWindow(window, SW_HIDE);
        return;
    }
    ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(window);
}

void FormWindow::ApplyBackColor() {
    UniqueBrush brush = SolidBrush(form_.BackColor());
    if (!brush) return;
    background_ = std::move(brush);
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A new cursor shows at once when the pointer is over the form, not only after its next move.
void FormWindow::ApplyCursor() {
    if (PointerOverClient()) ::SetCursor(::LoadCursorW(nullptr, CursorId(form_.FormCursor())));
}

bool FormWindow::PointerOverClient() const {
    POINT pointer{};
    if (!::GetCursorPos(&pointer)) return false;
    HWND under = ::WindowFromPoint(pointer);
    if (under != Handle() && !::IsChild(Handle(), under)) return false;
    RECT client{};
    ::GetClientRect(Handle(), &client);
    ::ScreenToClient(Handle(), &pointer);
    return ::PtInRect(&client, pointer) != FALSE;
}

void FormWindow::SetEllipticRegion(int width, int height) {
    UniqueRegion region(::CreateEllipticRgn(0, 0, width, height));
    if (!region) return;
    // From a successful call on, the region belongs to the system.
    if (::SetWindowRgn(Handle(), region.get(), TRUE)) (void)region.release();
}

void FormWindow::MakeTopmostNoActivate() {
    ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FormWindow::BringToFront() {
    HWND window = Handle();
    if (kind_ == FormKind::Marker || kind_ == FormKind::Borderless) {
        ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    ::SetForegroundWindow(window);
}

void FormWindow::SetForeground() {
    ::SetForegroundWindow(Handle());
}

forms::Point FormWindow::CentredPosition() {
    RECT workArea{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) {
        workArea = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    const SIZE outer = OuterSize();
    return {workArea.left + (workArea.right - workArea.left - outer.cx) / 2,
            workArea.top + (workArea.bottom - workArea.top - outer.cy) / 2};
}

ChildNotifications* FormWindow::ChildFor(HWND control) const {
    const auto found = children_.find(control);
    return found == children_.end() ? nullptr : found->second;
}

LRESULT FormWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(Handle(), message, wParam, lParam);
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A registered message has no fixed number, so it cannot be a case of the switch.
    if (message == toolkit_.TaskbarCreatedMessage()) return OnTaskbarCreated();
    switch (message) {
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT:
            return OnEraseBackground(reinterpret_cast<HDC>(wParam));
        case WM_PAINT:
            return OnPaint();
        case WM_SETCURSOR:
            return OnSetCursor(wParam, lParam);
        case WM_MOUSEMOVE:
            return OnMouseMove(lParam);
        case WM_MOUSEACTIVATE:
            return OnMouseActivate(wParam, lParam);
        case WM_CLOSE:
            return OnClose();
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            return OnEndSession(wParam);
        case WM_MOVE:
            return OnMove();
        case WM_ACTIVATE:
            return OnActivate(wParam, lParam);
        case WM_SETFOCUS:
            return OnSetFocus();
        case WM_COMMAND:
            return OnCommand(wParam, lParam);
        case WM_NOTIFY:
            return OnNotify(lParam);
        case WM_HSCROLL:
            return OnHorizontalScroll(wParam, lParam);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return OnControlColor(wParam, lParam);
        case DM_GETDEFID:
            return OnGetDefaultId();
        case kTrayNotifyMessage:
            return OnTrayNotify(wParam, lParam);
        default:
            return Default(message, wParam, lParam);
    }
}

LRESULT FormWindow::OnEraseBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(Handle(), &client);
    ::FillRect(dc, &client, background_.get());
    return 1;
}

LRESULT FormWindow::OnPaint() {
    const PaintScope paint(Handle());  // the erase above is the whole of the form's own drawing
    return 0;
}

// The form's cursor shows over its client area and over every control on it: the controls ask their
// parent first.
LRESULT FormWindow::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != HTCLIENT) return Default(WM_SETCURSOR, wParam, lParam);
    ::SetCursor(::LoadCursorW(nullptr, CursorId(form_.FormCursor())));
    return TRUE;
}

LRESULT FormWindow::OnMouseMove(LPARAM lParam) {
    form_.UserMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}

LRESULT FormWindow::OnMouseActivate(WPARAM wParam, LPARAM lParam) {
    if (kind_ == FormKind::Marker) return MA_NOACTIVATE;
    return Default(WM_MOUSEACTIVATE, wParam, lParam);
}

// The title bar's close button, Alt+F4 and the window menu all ask the form; it hides itself or stays.
LRESULT FormWindow::OnClose() {
    form_.UserClose();
    return 0;
}

// The session ends (log-off, shutdown, or a restart manager that needs the program's files): the program
// ends as when another program closes it. The process may be ended once every window has answered.
LRESULT FormWindow::OnEndSession(WPARAM ending) {
    if (ending) form_.App().EndNow();
    return 0;
}

// A form hidden and shown again reappears where the user left it.
LRESULT FormWindow::OnMove() {
    if (::IsIconic(Handle())) return 0;
    RECT outer{};
    if (::GetWindowRect(Handle(), &outer)) form_.UserMoved({outer.left, outer.top});
    return 0;
}

// The control that had the focus gets it back when the form is activated again.
LRESULT FormWindow::OnActivate(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(Handle(), focus)) lastFocus_ = focus;
    }
    return Default(WM_ACTIVATE, wParam, lParam);
}

LRESULT FormWindow::OnSetFocus() {
    HWND target = lastFocus_;
    if (!target || !::IsChild(Handle(), target) || !::IsWindowVisible(target)) {
        target = ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
        if (target && !IsTabStop(target)) target = nullptr;
    }
    if (target) ::SetFocus(target);
    return 0;
}

// Enter and Esc arrive from the dialog manager as IDOK and IDCANCEL without a control; no button of ours
// has those ids, so they do nothing.
LRESULT FormWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control) return 0;
    if (ChildNotifications* child = ChildFor(control)) child->OnCommand(control, HIWORD(wParam));
    return 0;
}

LRESULT FormWindow::OnNotify(LPARAM lParam) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (ChildNotifications* child = ChildFor(header.hwndFrom)) return child->OnNotify(header);
    return 0;
}

LRESULT FormWindow::OnHorizontalScroll(WPARAM wParam, LPARAM lParam) {
    HWND control = reinterpret_cast<HWND>(lParam);
    if (ChildNotifications* child = ChildFor(control)) child->OnHorizontalScroll(control, LOWORD(wParam));
    return 0;
}

// Controls draw their background with the form's colour and their text over it.
LRESULT FormWindow::OnControlColor(WPARAM wParam, LPARAM lParam) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetBkMode(dc, TRANSPARENT);
    if (const ChildNotifications* child = ChildFor(reinterpret_cast<HWND>(lParam))) {
        ::SetTextColor(dc, ColorRef(child->TextColor()));
    }
    return reinterpret_cast<LRESULT>(background_.get());
}

// The dialog manager asks which button Enter presses. A push button presses only while it has the focus;
// otherwise Enter does nothing.
LRESULT FormWindow::OnGetDefaultId() {
    HWND focus = ::GetFocus();
    if (!focus || !::IsChild(Handle(), focus) || !ChildFor(focus) || !IsPushButton(focus)) return 0;
    return MAKELRESULT(::GetDlgCtrlID(focus), DC_HASDEFID);
}

LRESULT FormWindow::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    toolkit_.OnTrayNotification(Handle(), static_cast<UINT>(wParam), LOWORD(lParam));
    return 0;
}

LRESULT FormWindow::OnTaskbarCreated() {
    toolkit_.OnTaskbarCreated(Handle());
    return 0;
}

}  // namespace win32
