#pragma once

#include <windows.h>

#include "backends/win32/peer_window.h"

namespace win32 {

// Whether the user can see the screen: not while this session is locked, while it is disconnected (a
// remote client went away, or the console switched to another user), or while the display is off
// (GUID_CONSOLE_DISPLAY_STATE; a dimmed display still counts as seen). Each change arrives as a
// message to a hidden window of the calling thread, and so wakes its waiting loop. A system that sends
// none of these leaves the screen counted as seen.
class SessionWatch {
  public:
    // Throws when the window cannot be made.
    explicit SessionWatch(HINSTANCE instance);
    ~SessionWatch();
    SessionWatch(const SessionWatch&) = delete;
    SessionWatch& operator=(const SessionWatch&) = delete;

    bool Unseen() const { return locked_ || disconnected_ || displayOff_; }

    static constexpr const wchar_t* kClassName = L"QuillmarkSessionWatch";
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    OwnWindow& Window() { return window_; }

  private:
    void SessionChanged(WPARAM change);
    void PowerSettingChanged(const POWERBROADCAST_SETTING& setting);

    RegisteredClass class_;
    OwnWindow window_;
    bool sessionNotified_ = false;
    HPOWERNOTIFY displayNotify_ = nullptr;
    bool locked_ = false;
    bool disconnected_ = false;
    bool displayOff_ = false;
};

}  // namespace win32
