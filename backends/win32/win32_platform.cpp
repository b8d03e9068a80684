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

// F1..F12 follow each other in both lists.
int VirtualKey(platform::Key key) {
    static_assert(static_cast<int>(platform::Key::F12) - static_cast<int>(platform::Key::F1) ==
                  VK_F12 - VK_F1);
    if (key == platform::Key::Escape) return VK_ESCAPE;
    return VK_F1 + (static_cast<int>(key) - static_cast<int>(platform::Key::F1));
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

// No flag is hidden and CURSOR_SHOWING alone is shown; any other combination (CURSOR_SUPPRESSED, for
// one) is neither.
platform::PointerState Win32Platform::CursorState() {
    CURSORINFO info{};
    info.cbSize = sizeof(CURSORINFO);
    if (!::GetCursorInfo(&info) || info.flags == 0) return platform::PointerState::Hidden;
    return info.flags == CURSOR_SHOWING ? platform::PointerState::Shown : platform::PointerState::Neither;
}

// The global state, so that the keys work whichever program has the focus.
bool Win32Platform::KeyDown(platform::Key key) {
    return (::GetAsyncKeyState(VirtualKey(key)) & 0x8000) != 0;
}

forms::Size Win32Platform::PrimaryScreenSize() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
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

}  // namespace win32
