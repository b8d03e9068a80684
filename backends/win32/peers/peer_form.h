#pragma once

#include <map>
#include <string>
#include <tuple>

#include "backends/win32/base/gdi_objects.h"
#include "backends/win32/base/peer_window.h"
#include "forms/form.h"
#include "forms/peers.h"
#include "generated/product.h"

namespace win32 {

class Win32Toolkit;

// The notification message of the tray icon, sent to the window that owns the icon.
inline constexpr UINT kTrayNotifyMessage = WM_USER + 100;

// A standard control reports to its parent window; the form hands those reports on to the control's peer.
class ChildNotifications {
  public:
    virtual void OnCommand(HWND /*control*/, UINT /*code*/) {}
    virtual void OnHorizontalScroll(HWND /*control*/, int /*code*/) {}
    virtual LRESULT OnNotify(const NMHDR& /*header*/) { return 0; }
    // The colour of the control's text on the form's background.
    virtual forms::Color TextColor() const = 0;

  protected:
    ~ChildNotifications() = default;
};

using forms::FormKind;

// The window of a form.
class FormWindow final : public forms::FormPeer {
  public:
    static constexpr const wchar_t* kClassName = L"QuillmarkForm";
    // The main form's own class, so that other programs can find its window and close it.
    static constexpr const wchar_t* kMainClassName = L"" QM_MAIN_WINDOW_CLASS;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The main form's window owns the others' windows.
    FormWindow(Win32Toolkit& toolkit, forms::Form& form, FormWindow* mainWindow);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    forms::Form& Form() { return form_; }
    HWND Handle() const { return window_.Handle(); }
    HINSTANCE Instance() const;
    FormKind Kind() const { return kind_; }
    // Whether keyboard messages for this window go through the dialog manager (Tab, arrows, Enter).
    bool TakesDialogKeys() const;

    // For the child controls' peers.
    HBRUSH BackgroundBrush() const { return background_.get(); }
    HFONT FontFor(const forms::Font& font);
    int NextControlId() { return nextControlId_++; }
    void AddChild(HWND control, ChildNotifications& peer) { children_[control] = &peer; }
    void RemoveChild(HWND control) { children_.erase(control); }

    void Changed(forms::Prop what) override;
    void SetEllipticRegion(int width, int height) override;
    void MakeTopmostNoActivate() override;
    void BringToFront() override;
    void SetForeground() override;
    forms::Point CentredPosition() override;

    OwnWindow& Window() { return window_; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    using FontKey = std::tuple<std::string, int, bool, bool>;

    void CreateNativeWindow(HWND owner);
    SIZE OuterSize() const;
    void ApplyBounds();
    void ApplyVisible();
    void ApplyBackColor();
    void ApplyCursor();
    bool PointerOverClient() const;
    ChildNotifications* ChildFor(HWND control) const;
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT OnEraseBackground(HDC dc);
    LRESULT OnPaint();
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(LPARAM lParam);
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose();
    LRESULT OnEndSession(WPARAM ending);
    LRESULT OnMove();
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus();
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(LPARAM lParam);
    LRESULT OnHorizontalScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnControlColor(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDefaultId();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTaskbarCreated();

    Win32Toolkit& toolkit_;
    forms::Form& form_;
    FormKind kind_;
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    UniqueBrush background_;
    std::map<FontKey, UniqueFont> fonts_;
    std::map<HWND, ChildNotifications*> children_;
    HWND lastFocus_ = nullptr;
    int nextControlId_ = 100;  // above IDOK and IDCANCEL, which the dialog manager sends for Enter and Esc
    OwnWindow window_;
};

}  // namespace win32
