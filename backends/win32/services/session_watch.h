#pragma once

#include <windows.h>

#include "backends/win32/base/peer_window.h"
#include "backends/win32/services/screen_sight.h"

namespace win32 {

// Whether the user can see the screen (see ScreenSight), from the session changes and the display
// power reports (the session's own display, GUID_SESSION_DISPLAY_STATUS, and the console's monitor,
// GUID_CONSOLE_DISPLAY_STATE). Each change arrives as a message to a hidden window of the calling
// thread, and so wakes its waiting loop. A system that sends none of these leaves the screen counted
// as seen, or as the state read at start says.
class SessionWatch {
  public:
    // Throws when the window cannot be made.
    explicit SessionWatch(HINSTANCE instance);
    ~SessionWatch();
    SessionWatch(const SessionWatch&) = delete;
    SessionWatch& operator=(const SessionWatch&) = delete;

    bool Unseen() const { return sight_.Unseen(); }

    static constexpr const wchar_t* kClassName = L"QuillmarkSessionWatch";
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    OwnWindow& Window() { return window_; }

  private:
    void RegisterForSessionChanges();
    void PowerSettingChanged(const POWERBROADCAST_SETTING& setting);

    RegisteredClass class_;
    OwnWindow window_;
    bool sessionNotified_ = false;
    int registrationRetriesLeft_;
    HPOWERNOTIFY sessionDisplayNotify_ = nullptr;
    HPOWERNOTIFY consoleDisplayNotify_ = nullptr;
    ScreenSight sight_;
};

}  // namespace win32
