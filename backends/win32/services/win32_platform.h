#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace win32 {

class RawKeyPresses;
class SessionWatch;

// The operating-system services over the Win32 W functions and the shell's COM objects. The shortcut
// services need a COM apartment on the calling thread (see ComApartment).
class Win32Platform : public platform::Platform {
  public:
    Win32Platform();
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    std::uint32_t Ticks() override;
    void Sleep(std::uint32_t ms) override;

    platform::PointerReading ReadPointer() override;
    bool KeyDown(platform::Key key) override;
    platform::KeySet TakeKeyPresses() override;
    RestWakeups WakesAtRest() override;
    void WatchPointerMotion(bool on) override;
    bool TakePointerMotionReported() override;
    bool RestInputWaiting() override;
    bool ScreenUnseen() override;
    forms::Rect MonitorBounds(forms::Point point) override;

    platform::LockResult AcquireSingleInstance(const std::string& name,
                                               std::unique_ptr<platform::InstanceLock>& held) override;

    const platform::PathRules& Paths() const override { return platform::PathRules::Windows(); }
    std::string SpecialFolder(platform::Folder folder) override;
    std::string ExeName() override;

    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    void ForceDirectories(const std::string& path) override;
    std::optional<std::string> ReadFileBytes(const std::string& path) override;
    void ReplaceFileContents(const std::string& path, const std::string& bytes) override;
    bool RemoveFile(const std::string& path) override;
    std::vector<std::string> ListVisibleFiles(const std::string& folder) override;

    std::string ShortcutFileName(const std::string& title) override;
    std::string ShortcutTarget(const std::string& linkPath) override;
    bool SaveShortcut(const std::string& linkPath, const std::string& target,
                      const std::string& workingDirectory) override;

    platform::OpenResult OpenUrl(const std::string& url) override;
    std::vector<std::string> PreferredLanguages() override;

  private:
    bool keyPressesTried_ = false;
    std::unique_ptr<RawKeyPresses> keyPresses_;
    std::unique_ptr<SessionWatch> sessionWatch_;
};

}  // namespace win32
