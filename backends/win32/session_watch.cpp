#include "backends/win32/session_watch.h"

#include <wtsapi32.h>

#include <cstring>

namespace win32 {

namespace {

// GUID_CONSOLE_DISPLAY_STATE, spelt out so that no GUID library is needed for it.
constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD kDisplayOff = 0;

// A session started without a console or a client attached (rare at start, but possible for a
// program started by a scheduled task) begins unseen.
bool SessionDisconnectedNow() {
    WTS_CONNECTSTATE_CLASS* state = nullptr;
    DWORD bytes = 0;
    if (!::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSConnectState,
                                       reinterpret_cast<LPWSTR*>(&state), &bytes)) {
        return false;
    }
    const bool disconnected = bytes >= sizeof *state && *state == WTSDisconnected;
    ::WTSFreeMemory(state);
    return disconnected;
}

}  // namespace

SessionWatch::SessionWatch(HINSTANCE instance) : class_(instance, kClassName, &WindowProc) {
    // A top-level window, never shown: power setting messages are meant for those.
    ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                      this);
    if (!window_.Handle()) ThrowLastError("CreateWindowExW");
    sessionNotified_ = ::WTSRegisterSessionNotification(window_.Handle(), NOTIFY_FOR_THIS_SESSION) != FALSE;
    disconnected_ = SessionDisconnectedNow();
    // The system answers at once with the display's present state.
    displayNotify_ = ::RegisterPowerSettingNotification(window_.Handle(), &kConsoleDisplayState,
                                                        DEVICE_NOTIFY_WINDOW_HANDLE);
}

SessionWatch::~SessionWatch() {
    if (displayNotify_) ::UnregisterPowerSettingNotification(displayNotify_);
    if (sessionNotified_) ::WTSUnRegisterSessionNotification(window_.Handle());
}

LRESULT CALLBACK SessionWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToPeer<SessionWatch>(window, message, wParam, lParam);
}

LRESULT SessionWatch::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WTSSESSION_CHANGE) {
        SessionChanged(wParam);
        return 0;
    }
    if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE && lParam) {
        PowerSettingChanged(*reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
        return TRUE;
    }
    return ::DefWindowProcW(window_.Handle(), message, wParam, lParam);
}

void SessionWatch::SessionChanged(WPARAM change) {
    switch (change) {
        case WTS_SESSION_LOCK:
            locked_ = true;
            break;
        case WTS_SESSION_UNLOCK:
            locked_ = false;
            break;
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT:
            disconnected_ = true;
            break;
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT:
            disconnected_ = false;
            break;
        default:
            break;
    }
}

void SessionWatch::PowerSettingChanged(const POWERBROADCAST_SETTING& setting) {
    if (!::IsEqualGUID(setting.PowerSetting, kConsoleDisplayState) || setting.DataLength < sizeof(DWORD))
        return;
    DWORD state = 0;
    std::memcpy(&state, setting.Data, sizeof state);
    displayOff_ = state == kDisplayOff;
}

}  // namespace win32
