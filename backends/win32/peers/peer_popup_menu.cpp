#include "backends/win32/peers/peer_popup_menu.h"

#include <string>

#include "backends/win32/peers/peer_form.h"
#include "backends/win32/base/text.h"
#include "backends/win32/peers/win32_toolkit.h"

namespace win32 {

namespace {

// Command ids start at 1, because TrackPopupMenuEx returns 0 when nothing was chosen.
UINT CommandOf(std::size_t index) {
    return static_cast<UINT>(index) + 1;
}

}  // namespace

PopupMenuPeer::PopupMenuPeer(Win32Toolkit& toolkit, forms::PopupMenu& menu)
    : toolkit_(toolkit), menu_(menu) {}

UniqueMenu PopupMenuPeer::BuildMenu() const {
    UniqueMenu built(::CreatePopupMenu());
    if (!built) return built;
    const auto& items = menu_.Items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const forms::MenuItem& item = *items[index];
        if (item.IsSeparator()) {
            ::AppendMenuW(built.get(), MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::wstring caption = Widen(item.Caption());
        const UINT flags = MF_STRING | (item.Checked() ? MF_CHECKED : MF_UNCHECKED);
        ::AppendMenuW(built.get(), flags, CommandOf(index), caption.c_str());
    }
    return built;
}

int PopupMenuPeer::Track(forms::Point at) {
    const UniqueMenu menu = BuildMenu();
    if (!menu) return -1;
    HWND owner = toolkit_.WindowOf(menu_.Owner()).Handle();
    const UINT chosen = static_cast<UINT>(::TrackPopupMenuEx(
        menu.get(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y,
        owner, nullptr));
    // Without a message after it, a menu opened from the tray does not close on the next click elsewhere.
    ::PostMessageW(owner, WM_NULL, 0, 0);
    return chosen == 0 ? -1 : static_cast<int>(chosen) - 1;
}

}  // namespace win32
