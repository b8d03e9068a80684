#include "backends/win32/services/win32_platform.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>

#include <system_error>
#include <utility>

#include "backends/win32/services/keys.h"
#include "backends/win32/base/platform_handles.h"
#include "backends/win32/services/raw_key_presses.h"
#include "backends/win32/services/session_watch.h"
#include "backends/win32/base/text.h"

namespace win32 {
namespace {

// Owns the named mutex for the whole run. Releasing it before closing tells a copy started later
// that this one ended normally rather than abandoning it.
class MutexLock final : public platform::InstanceLock {
  public:
    MutexLock(KernelHandle mutex, bool owned) : mutex_(std::move(mutex)), owned_(owned) {}
    ~MutexLock() override {
        if (owned_) ::ReleaseMutex(mutex_.Get());
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

  private:
    KernelHandle mutex_;
    bool owned_;
};

std::string WithoutTrailingBackslashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

int FolderId(platform::Folder folder) {
    switch (folder) {
        case platform::Folder::Documents:
            return CSIDL_PERSONAL;
        case platform::Folder::Startup:
            return CSIDL_STARTUP;
        case platform::Folder::Profile:
            break;
    }
    return CSIDL_PROFILE;
}

}  // namespace

Win32Platform::Win32Platform() = default;
Win32Platform::~Win32Platform() = default;

std::uint32_t Win32Platform::Ticks() {
    return ::timeGetTime();
}

void Win32Platform::Sleep(std::uint32_t ms) {
    ::Sleep(ms);
}

// No flag is hidden and CURSOR_SHOWING alone is shown; any other combination (CURSOR_SUPPRESSED, for
// one) is neither. Under Wine every pointer query is a round trip to the server, so the place comes
// from the same call.
platform::PointerReading Win32Platform::ReadPointer() {
    CURSORINFO info{};
    info.cbSize = sizeof(CURSORINFO);
    if (!::GetCursorInfo(&info)) return {};
    const platform::PointerState state = info.flags == 0                ? platform::PointerState::Hidden
                                         : info.flags == CURSOR_SHOWING ? platform::PointerState::Shown
                                                                        : platform::PointerState::Neither;
    return {state, forms::Point{info.ptScreenPos.x, info.ptScreenPos.y}};
}

// The global state, so that the keys work whichever program has the focus.
bool Win32Platform::KeyDown(platform::Key key) {
    return (::GetAsyncKeyState(VirtualKey(key)) & 0x8000) != 0;
}

// The services start with the first poll, on the thread whose message loop delivers their messages. A
// system that refuses the key service leaves the key state alone to count; one that refuses the session
// watch leaves the screen counted as seen.
platform::KeySet Win32Platform::TakeKeyPresses() {
    if (!keyPressesTried_) {
        keyPressesTried_ = true;
        try {
            keyPresses_ = std::make_unique<RawKeyPresses>(::GetModuleHandleW(nullptr));
        } catch (const std::system_error&) {
            keyPresses_.reset();
        }
        try {
            sessionWatch_ = std::make_unique<SessionWatch>(::GetModuleHandleW(nullptr));
        } catch (const std::system_error&) {
            sessionWatch_.reset();
        }
    }
    return keyPresses_ ? keyPresses_->Take() : platform::KeySet{};
}

// Raw key input wakes the loop once the system took its registration. The system has no notice of the pointer
// being shown or hidden that reaches every program, so the poll looks at a hidden pointer once a second at
// rest. A change of the monitors is sent to every top-level window and wakes the loop by itself.
platform::Platform::RestWakeups Win32Platform::WakesAtRest() {
    return {keyPresses_ && keyPresses_->Registered(), false};
}

void Win32Platform::WatchPointerMotion(bool on) {
    if (keyPresses_) keyPresses_->WatchMotion(on);
}

bool Win32Platform::TakePointerMotionReported() {
    return keyPresses_ && keyPresses_->TakeMotion();
}

bool Win32Platform::RestInputWaiting() {
    return !keyPresses_ || !keyPresses_->Registered() || keyPresses_->Waiting();
}

bool Win32Platform::ScreenUnseen() {
    return sessionWatch_ && sessionWatch_->Unseen();
}

forms::Rect Win32Platform::MonitorBounds(forms::Point point) {
    MONITORINFO info{};
    info.cbSize = sizeof(MONITORINFO);
    const HMONITOR monitor = ::MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    if (!::GetMonitorInfoW(monitor, &info)) {
        // A monitor that cannot be described (unplugged at this moment): the primary screen.
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    const RECT& r = info.rcMonitor;
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The name lives in the logon session's namespace, so other users' sessions run their own copy.
platform::LockResult Win32Platform::AcquireSingleInstance(const std::string& name,
                                                          std::unique_ptr<platform::InstanceLock>& held) {
    KernelHandle mutex(::CreateMutexW(nullptr, FALSE, Widen(name).c_str()));
    if (!mutex.IsValid()) return platform::LockResult::Acquired;
    const DWORD waited = ::WaitForSingleObject(mutex.Get(), 0);
    if (waited == WAIT_TIMEOUT) return platform::LockResult::HeldElsewhere;
    const bool owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    held = std::make_unique<MutexLock>(std::move(mutex), owned);
    return platform::LockResult::Acquired;
}

// Asks without CSIDL_FLAG_CREATE: looking a folder up must not create it.
std::string Win32Platform::SpecialFolder(platform::Folder folder) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetFolderPathW(nullptr, FolderId(folder), nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
    return WithoutTrailingBackslashes(Narrow(path));
}

std::string Win32Platform::ExeName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A full buffer means the name may have been cut short.
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

// The shell reports success with a code above 32.
platform::OpenResult Win32Platform::OpenUrl(const std::string& url) {
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    const auto code = reinterpret_cast<std::intptr_t>(result);
    return {code > 32, code};
}

// The language of the user's interface, as a locale name such as "ja-JP".
std::vector<std::string> Win32Platform::PreferredLanguages() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH]{};
    const LCID interfaceLanguage = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (::LCIDToLocaleName(interfaceLanguage, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {};
    return {Narrow(name)};
}

}  // namespace win32
