#include "backends/win32/peers/peer_tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "backends/win32/peers/peer_form.h"
#include "backends/win32/base/text.h"
#include "backends/win32/peers/win32_toolkit.h"

namespace win32 {

namespace {

UniqueIcon LoadSmallMainIcon(HINSTANCE instance) {
    return UniqueIcon(
        static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
}

forms::TrayEvent EventOf(UINT mouseMessage) {
    switch (mouseMessage) {
        case WM_LBUTTONUP:
            return forms::TrayEvent::LeftUp;
        case WM_RBUTTONUP:
            return forms::TrayEvent::RightUp;
        default:
            return forms::TrayEvent::Other;
    }
}

}  // namespace

TrayIconPeer::TrayIconPeer(Win32Toolkit& toolkit, forms::TrayIcon& icon)
    : toolkit_(toolkit), icon_(icon), ownIcon_(LoadSmallMainIcon(toolkit.Instance())) {
    // The system's application icon is shared and never destroyed; it stands in for a missing resource.
    shownIcon_ = ownIcon_ ? ownIcon_.get() : ::LoadIconW(nullptr, IDI_APPLICATION);
    toolkit_.AddTrayIcon(*this);
}

TrayIconPeer::~TrayIconPeer() {
    toolkit_.RemoveTrayIcon(*this);
}

HWND TrayIconPeer::OwnerWindow() const {
    return toolkit_.WindowOf(icon_.Owner()).Handle();
}

// The same record adds and removes the icon: the owner window and the id name it.
// The results are not checked: without an icon the program runs on and shows nothing.
void TrayIconPeer::Notify(DWORD action) const {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof(record);
    record.hWnd = OwnerWindow();
    record.uID = static_cast<UINT>(icon_.Id());
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = kTrayNotifyMessage;
    record.hIcon = shownIcon_;
    const std::wstring tip = Widen(icon_.Tip());
    const std::size_t length = std::min(tip.size(), std::size(record.szTip) - 1);
    std::copy_n(tip.begin(), length, record.szTip);
    ::Shell_NotifyIconW(action, &record);
}

void TrayIconPeer::Add() {
    Notify(NIM_ADD);
}

void TrayIconPeer::Remove() {
    Notify(NIM_DELETE);
}

bool TrayIconPeer::Matches(HWND owner, UINT id) const {
    return id == static_cast<UINT>(icon_.Id()) && owner == OwnerWindow();
}

void TrayIconPeer::OnNotification(UINT mouseMessage) {
    icon_.UserEvent(EventOf(mouseMessage));
}

void TrayIconPeer::Restore(HWND owner) {
    if (icon_.Added() && owner == OwnerWindow()) Add();
}

}  // namespace win32
