#include "backends/win32/services/session_watch.h"

#include <versionhelpers.h>
#include <wtsapi32.h>

#include <cstring>

namespace win32 {

namespace {

// The GUIDs, spelt out so that no GUID library is needed for them.
constexpr GUID kSessionDisplayStatus = {
    0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};
constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD kDisplayOff = 0;

static_assert(static_cast<int>(ScreenSight::SessionChange::ConsoleConnect) == WTS_CONSOLE_CONNECT);
static_assert(static_cast<int>(ScreenSight::SessionChange::ConsoleDisconnect) == WTS_CONSOLE_DISCONNECT);
static_assert(static_cast<int>(ScreenSight::SessionChange::RemoteConnect) == WTS_REMOTE_CONNECT);
static_assert(static_cast<int>(ScreenSight::SessionChange::RemoteDisconnect) == WTS_REMOTE_DISCONNECT);
static_assert(static_cast<int>(ScreenSight::SessionChange::Lock) == WTS_SESSION_LOCK);
static_assert(static_cast<int>(ScreenSight::SessionChange::Unlock) == WTS_SESSION_UNLOCK);

// Started from the Start-up folder, the program may ask for session notifications before the session
// service is ready, and is then refused (RPC_S_INVALID_BINDING). It asks again this often, this many
// times: two minutes in all.
constexpr UINT_PTR kRegistrationRetryTimer = 1;
constexpr UINT kRegistrationRetryMs = 2000;
constexpr int kRegistrationRetries = 60;

// WTSSessionInfoEx and the start of WTSINFOEXW (level 1), which the compiler's headers lack. The data
// after the level is a union holding a 64-bit time, so it starts 8 bytes in.
constexpr auto kSessionInfoEx = static_cast<WTS_INFO_CLASS>(25);
struct SessionInfoExStart {
    DWORD level;
    alignas(8) ULONG sessionId;
    WTS_CONNECTSTATE_CLASS sessionState;
    LONG sessionFlags;
};
constexpr LONG kSessionStateLock = 0;
constexpr LONG kSessionStateUnlock = 1;

template <typename T, typename Use>
void QuerySession(WTS_INFO_CLASS what, Use use) {
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &buffer, &bytes))
        return;
    if (bytes >= sizeof(T)) {
        T value;
        std::memcpy(&value, buffer, sizeof value);
        use(value);
    }
    ::WTSFreeMemory(buffer);
}

// Windows 7 reports the two lock states the wrong way round; an unknown state counts as unlocked.
bool SessionLockedNow() {
    bool locked = false;
    QuerySession<SessionInfoExStart>(kSessionInfoEx, [&locked](const SessionInfoExStart& info) {
        if (info.level != 1) return;
        const LONG lockedFlag = ::IsWindows8OrGreater() ? kSessionStateLock : kSessionStateUnlock;
        locked = info.sessionFlags == lockedFlag;
    });
    return locked;
}

// A session started without a console or a client attached (rare at start, but possible for a
// program started by a scheduled task) begins unseen.
bool SessionDisconnectedNow() {
    bool disconnected = false;
    QuerySession<WTS_CONNECTSTATE_CLASS>(WTSConnectState, [&disconnected](WTS_CONNECTSTATE_CLASS state) {
        disconnected = state == WTSDisconnected;
    });
    return disconnected;
}

ScreenSight::Reading ReadSession() {
    return {.locked = SessionLockedNow(),
            .disconnected = SessionDisconnectedNow(),
            .remote = ::GetSystemMetrics(SM_REMOTESESSION) != 0};
}

}  // namespace

SessionWatch::SessionWatch(HINSTANCE instance)
    : class_(instance, kClassName, &WindowProc), registrationRetriesLeft_(kRegistrationRetries) {
    // A top-level window, never shown: power setting messages are meant for those.
    ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                      this);
    if (!window_.Handle()) ThrowLastError("CreateWindowExW");
    sight_.Read(ReadSession());
    RegisterForSessionChanges();
    if (!sessionNotified_)
        ::SetTimer(window_.Handle(), kRegistrationRetryTimer, kRegistrationRetryMs, nullptr);
    // The system answers each at once with the display's present state. Before Windows 8 only the
    // console's is known.
    sessionDisplayNotify_ = ::RegisterPowerSettingNotification(window_.Handle(), &kSessionDisplayStatus,
                                                               DEVICE_NOTIFY_WINDOW_HANDLE);
    consoleDisplayNotify_ = ::RegisterPowerSettingNotification(window_.Handle(), &kConsoleDisplayState,
                                                               DEVICE_NOTIFY_WINDOW_HANDLE);
}

SessionWatch::~SessionWatch() {
    if (consoleDisplayNotify_) ::UnregisterPowerSettingNotification(consoleDisplayNotify_);
    if (sessionDisplayNotify_) ::UnregisterPowerSettingNotification(sessionDisplayNotify_);
    if (sessionNotified_) ::WTSUnRegisterSessionNotification(window_.Handle());
}

void SessionWatch::RegisterForSessionChanges() {
    sessionNotified_ = ::WTSRegisterSessionNotification(window_.Handle(), NOTIFY_FOR_THIS_SESSION) != FALSE;
}

LRESULT CALLBACK SessionWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToPeer<SessionWatch>(window, message, wParam, lParam);
}

LRESULT SessionWatch::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WTSSESSION_CHANGE) {
        sight_.SessionChanged(static_cast<int>(wParam));
        return 0;
    }
    if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE && lParam) {
        PowerSettingChanged(*reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
        return TRUE;
    }
    if (message == WM_TIMER && wParam == kRegistrationRetryTimer) {
        RegisterForSessionChanges();
        // Whatever changed while nothing was reported is read now.
        if (sessionNotified_) sight_.Read(ReadSession());
        if (sessionNotified_ || --registrationRetriesLeft_ <= 0)
            ::KillTimer(window_.Handle(), kRegistrationRetryTimer);
        return 0;
    }
    return ::DefWindowProcW(window_.Handle(), message, wParam, lParam);
}

void SessionWatch::PowerSettingChanged(const POWERBROADCAST_SETTING& setting) {
    if (setting.DataLength < sizeof(DWORD)) return;
    DWORD state = 0;
    std::memcpy(&state, setting.Data, sizeof state);
    if (::IsEqualGUID(setting.PowerSetting, kSessionDisplayStatus)) {
        sight_.DisplayChanged(ScreenSight::Display::Session, state == kDisplayOff);
    } else if (::IsEqualGUID(setting.PowerSetting, kConsoleDisplayState)) {
        sight_.DisplayChanged(ScreenSight::Display::Console, state == kDisplayOff);
    }
}

}  // namespace win32
