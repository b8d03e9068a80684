#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/linux/bus/bus_probe.h"
#include "backends/linux/bus/session_away.h"
#include "backends/linux/x11/x11_events.h"
#include "backends/linux/x11/x11_events_pump.h"
#include "backends/linux/x11/x11_session.h"
#include "platform/platform.h"
#include "platform/posix_files_platform.h"

namespace qt {

// The operating-system services on Linux: X11 for the pointer and keys, Qt for the screen, folders
// and the browser, POSIX for files and the lock. Paths are the system's own ("/" separates, a "\" is
// part of a name, letter case counts).
// Key state and cursor changes arrive as events on a connection of their own, so that a poll asks
// the server only where the pointer is (and what it looks like, when that changed).
class QtPlatform : public platform::PosixFilesPlatform {
  public:
    // The session bus at the address is watched for the screen saver (see SessionAway); main may keep
    // a silent bus from Qt and hand it over here.
    QtPlatform(_XDisplay* display, std::string displayName,
               const std::string& sessionBusAddress = SessionBusAddress());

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

    std::string SpecialFolder(platform::Folder folder) override;
    std::string ExeName() override;

    std::string ShortcutFileName(const std::string& title) override;
    std::string ShortcutTarget(const std::string& linkPath) override;
    bool SaveShortcut(const std::string& linkPath, const std::string& target,
                      const std::string& workingDirectory) override;

    platform::OpenResult OpenUrl(const std::string& url) override;
    std::vector<std::string> PreferredLanguages() override;

    // Whether the session is away (screen saver, lock screen), and a call whenever that changes.
    bool SessionAway() const { return away_.Away(); }
    void OnSessionAwayChanged(std::function<void(bool away)> changed) { awayChanged_ = std::move(changed); }

  protected:
    platform::PointerState CursorState();
    // Whether a press of the program's keys seen by X11 waits for the next poll.
    bool KeyPressWaiting() { return events_.PressWaiting(); }

  private:
    X11Session x11_;
    X11Events events_;
    X11EventsPump eventsPump_;
    bool pointerHidden_ = false;
    std::string displayName_;
    std::string exeName_;
    std::function<void(bool away)> awayChanged_;
    qt::SessionAway away_;
};

}  // namespace qt
