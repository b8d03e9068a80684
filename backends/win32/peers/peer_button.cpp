#include "backends/win32/peers/peer_button.h"

#include "backends/win32/base/text.h"

namespace win32 {

ButtonPeer::ButtonPeer(FormWindow& parent, forms::Button& button) : parent_(parent), button_(button) {
    const DWORD style = BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP | (button.Visible() ? WS_VISIBLE : 0);
    window_ = CreateControlWindow(parent.Handle(), parent.Instance(), L"BUTTON", button.Caption(), style,
                                  button.Bounds(), parent.NextControlId());
    ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(parent.FontFor(button.ControlFont())),
                   FALSE);
    parent_.AddChild(Handle(), *this);
}

ButtonPeer::~ButtonPeer() {
    parent_.RemoveChild(Handle());
}

void ButtonPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Caption:
            ::SetWindowTextW(Handle(), Widen(button_.Caption()).c_str());
            break;
        case forms::Prop::Bounds:
            MoveChildWindow(Handle(), button_.Bounds());
            break;
        case forms::Prop::Visible:
            ShowChildWindow(Handle(), button_.Visible());
            break;
        case forms::Prop::Font:
            ::InvalidateRect(Handle(), nullptr, TRUE);
            break;
        default:
            break;
    }
}

void ButtonPeer::OnCommand(HWND /*control*/, UINT code) {
    if (code == BN_CLICKED) button_.UserClick();
}

forms::Color ButtonPeer::TextColor() const {
    return button_.ControlFont().color;
}

}  // namespace win32
