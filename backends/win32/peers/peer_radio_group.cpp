#include "backends/win32/peers/peer_radio_group.h"

#include <algorithm>
#include <string>

#include "backends/win32/base/text.h"

namespace win32 {

RadioGroupPeer::RadioGroupPeer(FormWindow& parent, forms::RadioGroup& group)
    : parent_(parent), group_(group) {
    const DWORD visible = group.Visible() ? WS_VISIBLE : 0;
    // The box comes first: it is above its buttons in the z-order and paints only its frame and caption,
    // and its WS_GROUP closes the arrow-key group of the controls before it.
    box_ = CreateControlWindow(parent.Handle(), parent.Instance(), L"BUTTON", group.Caption(),
                               BS_GROUPBOX | WS_GROUP | visible, group.Bounds(), parent.NextControlId());
    ::SendMessageW(box_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(parent.FontFor(group.ControlFont())),
                   FALSE);
    CreateButtons(visible);
    Layout();
    ShowChecked();
    // Only a complete group hears from the form: a failed creation leaves nothing registered.
    parent_.AddChild(box_.get(), *this);
    for (const UniqueWindow& button : buttons_) parent_.AddChild(button.get(), *this);
}

RadioGroupPeer::~RadioGroupPeer() {
    for (const UniqueWindow& button : buttons_) parent_.RemoveChild(button.get());
    parent_.RemoveChild(box_.get());
}

void RadioGroupPeer::CreateButtons(DWORD visible) {
    HFONT font = parent_.FontFor(group_.ControlFont());
    for (const std::string& item : group_.Items()) {
        // The first button starts the arrow-key group; the Tab stop moves to the checked one.
        const DWORD style = BS_AUTORADIOBUTTON | visible | (buttons_.empty() ? WS_GROUP : 0);
        buttons_.push_back(CreateControlWindow(parent_.Handle(), parent_.Instance(), L"BUTTON", item, style,
                                               group_.Bounds(), parent_.NextControlId()));
        HWND button = buttons_.back().get();
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

int RadioGroupPeer::CaptionHeight() const {
    const WindowDc dc(box_.get());
    const SelectedObject font(dc.Get(), parent_.FontFor(group_.ControlFont()));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.Get(), &metrics);
    return static_cast<int>(metrics.tmHeight);
}

void RadioGroupPeer::Layout() {
    MoveChildWindow(box_.get(), group_.Bounds());
    const std::vector<forms::Rect> places = group_.ItemPlaces(CaptionHeight());
    for (std::size_t item = 0; item < buttons_.size() && item < places.size(); ++item) {
        MoveChildWindow(buttons_[item].get(), places[item]);
    }
}

void RadioGroupPeer::ShowVisible() {
    ShowChildWindow(box_.get(), group_.Visible());
    for (const UniqueWindow& button : buttons_) ShowChildWindow(button.get(), group_.Visible());
}

// Sets the check marks without any report; Tab then lands on the checked button, or on the first.
void RadioGroupPeer::ShowChecked() {
    const int checked = group_.ItemIndex();
    const int tabStop = checked >= 0 ? checked : 0;
    for (std::size_t item = 0; item < buttons_.size(); ++item) {
        HWND button = buttons_[item].get();
        const bool isChecked = static_cast<int>(item) == checked;
        ::SendMessageW(button, BM_SETCHECK, isChecked ? BST_CHECKED : BST_UNCHECKED, 0);
        LONG style = ::GetWindowLongW(button, GWL_STYLE);
        style = static_cast<int>(item) == tabStop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        ::SetWindowLongW(button, GWL_STYLE, style);
    }
}

void RadioGroupPeer::Repaint() {
    ::InvalidateRect(box_.get(), nullptr, TRUE);
    for (const UniqueWindow& button : buttons_) ::InvalidateRect(button.get(), nullptr, TRUE);
}

void RadioGroupPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::ItemIndex:
            ShowChecked();
            break;
        case forms::Prop::Bounds:
            Layout();
            break;
        case forms::Prop::Visible:
            ShowVisible();
            break;
        case forms::Prop::Caption:
            ::SetWindowTextW(box_.get(), Widen(group_.Caption()).c_str());
            break;
        case forms::Prop::Font:
            Repaint();
            break;
        default:
            break;
    }
}

// A click counts only when it leaves its button checked; the component decides whether the selection
// really moved.
void RadioGroupPeer::OnCommand(HWND control, UINT code) {
    if (code != BN_CLICKED) return;
    const auto found = std::find_if(buttons_.begin(), buttons_.end(), [control](const UniqueWindow& button) {
        return button.get() == control;
    });
    if (found == buttons_.end()) return;
    if (::SendMessageW(control, BM_GETCHECK, 0, 0) != BST_CHECKED) return;
    group_.UserSelected(static_cast<int>(found - buttons_.begin()));
}

forms::Color RadioGroupPeer::TextColor() const {
    return group_.ControlFont().color;
}

}  // namespace win32
