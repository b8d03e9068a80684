#include "backends/win32/win32_platform.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>

#include <utility>

#include "backends/win32/platform_handles.h"
#include "backends/win32/text.h"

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

}  // namespace

std::uint32_t Win32Platform::Ticks() {
    return ::timeGetTime();
}

void Win32Platform::Sleep(std::uint32_t ms) {
    ::Sleep(ms);
}

forms::Point Win32Platform::CursorPos() {
    POINT position{};
    if (!::GetCursorPos(&position)) throw platform::PointerError("the pointer position cannot be read");
    return {position.x, position.y};
}

// Under Wine every pointer query is a round trip to the server; the place comes with the state.
platform::PointerReading Win32Platform::ReadPointer() {
    CURSORINFO info{};
    info.cbSize = sizeof(CURSORINFO);
    if (!::GetCursorInfo(&info)) return {};
    return {static_cast<int>(info.flags), forms::Point{info.ptScreenPos.x, info.ptScreenPos.y}};
}

// The global state, so that the keys work whichever program has the focus.
bool Win32Platform::KeyDown(int virtualKey) {
    return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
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
std::string Win32Platform::SpecialFolder(int folderId) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetFolderPathW(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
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

std::intptr_t Win32Platform::OpenUrl(const std::string& url) {
    const HINSTANCE code =
        ::ShellExecuteW(nullptr, L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(code);
}

}  // namespace win32
