#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_files_platform.h"

namespace fake {

// Real files and a clock that only sleeping moves; every other service is out of
// reach (the file tests and the kill test's writer need no more). The next `busyReplaces` replacements are
// refused as held by another program.
class FilesOnlyPlatform : public platform::PosixFilesPlatform {
  public:
    explicit FilesOnlyPlatform(const platform::PathRules& rules = platform::PathRules::Windows())
        : platform::PosixFilesPlatform(rules) {}

    std::uint32_t now = 5000;
    int busyReplaces = 0;
    int replaceCalls = 0;

    std::uint32_t Ticks() override { return now; }
    void Sleep(std::uint32_t ms) override { now += ms; }
    platform::PointerReading ReadPointer() override { return {}; }
    bool KeyDown(platform::Key) override { return false; }
    platform::KeySet TakeKeyPresses() override { return {}; }
    forms::Rect MonitorBounds(forms::Point) override { return {}; }
    platform::LockResult AcquireSingleInstance(const std::string&,
                                               std::unique_ptr<platform::InstanceLock>&) override {
        return platform::LockResult::Acquired;
    }
    std::string SpecialFolder(platform::Folder) override { return {}; }
    std::string ExeName() override { return {}; }

    void ReplaceFileContents(const std::string& path, const std::string& bytes) override {
        ++replaceCalls;
        if (busyReplaces > 0) {
            --busyReplaces;
            throw platform::FileBusyError("held by another program: " + path);
        }
        platform::PosixFilesPlatform::ReplaceFileContents(path, bytes);
    }

    std::string ShortcutFileName(const std::string& title) override { return title; }
    std::string ShortcutTarget(const std::string&) override { return {}; }
    bool SaveShortcut(const std::string&, const std::string&, const std::string&) override { return false; }
    platform::OpenResult OpenUrl(const std::string&) override { return {}; }
    std::vector<std::string> PreferredLanguages() override { return {}; }
};

}  // namespace fake
