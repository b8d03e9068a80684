#pragma once

#include "backends/win32/base/gdi_objects.h"
#include "forms/peers.h"
#include "forms/tray_icon.h"

namespace win32 {

class Win32Toolkit;

// The program's icon in the notification area, with the classic notification: the mouse message arrives
// in the low word of lParam of kTrayNotifyMessage at the owner form's window.
class TrayIconPeer final : public forms::TrayIconPeer {
  public:
    TrayIconPeer(Win32Toolkit& toolkit, forms::TrayIcon& icon);
    ~TrayIconPeer() override;
    TrayIconPeer(const TrayIconPeer&) = delete;
    TrayIconPeer& operator=(const TrayIconPeer&) = delete;

    void Changed(forms::Prop /*what*/) override {}
    void Add() override;
    void Remove() override;

    // For the owner's window procedure.
    bool Matches(HWND owner, UINT id) const;
    void OnNotification(UINT mouseMessage);
    // The notification area was made anew (the shell restarted): an icon that was shown is shown again.
    void Restore(HWND owner);

  private:
    HWND OwnerWindow() const;
    void Notify(DWORD action) const;

    Win32Toolkit& toolkit_;
    forms::TrayIcon& icon_;
    UniqueIcon ownIcon_;
    HICON shownIcon_ = nullptr;
};

}  // namespace win32
