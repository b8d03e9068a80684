#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <string>

#include "backends/win32/base/com_ptr.h"
#include "backends/win32/base/text.h"
#include "backends/win32/services/win32_platform.h"

namespace win32 {
namespace {

// A fresh shell-link object with its file interface; both empty when the shell cannot make one.
struct ShellLink {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;

    bool Create() {
        return SUCCEEDED(link.CreateInstance(CLSID_ShellLink)) && SUCCEEDED(link.QueryInterface(file));
    }
};

}  // namespace

std::string Win32Platform::ShortcutFileName(const std::string& title) {
    return title + ".lnk";
}

// SLGP_RAWPATH keeps environment variables such as %ProgramFiles% as they were stored.
std::string Win32Platform::ShortcutTarget(const std::string& linkPath) {
    ShellLink shortcut;
    if (!shortcut.Create()) return {};
    if (FAILED(shortcut.file->Load(Widen(linkPath).c_str(), STGM_READ))) return {};
    wchar_t target[MAX_PATH] = {};
    if (FAILED(shortcut.link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return {};
    return Narrow(target);
}

bool Win32Platform::SaveShortcut(const std::string& linkPath, const std::string& target,
                                 const std::string& workingDirectory) {
    ShellLink shortcut;
    if (!shortcut.Create()) return false;
    if (FAILED(shortcut.link->SetPath(Widen(target).c_str()))) return false;
    if (FAILED(shortcut.link->SetWorkingDirectory(Widen(workingDirectory).c_str()))) return false;
    return shortcut.file->Save(Widen(linkPath).c_str(), FALSE) == S_OK;
}

}  // namespace win32
