#pragma once

#include <functional>
#include <string>

#include "backends/linux/helper/helper_reports.h"
#include "backends/linux/helper/kwin/kwin_settings_watch.h"
#include "backends/linux/x11/qt_platform.h"

namespace qt {

// The operating-system services on a Wayland desktop whose compositor runs a helper of the program's
// (a KWin script on Plasma): the pointer, the keys and the outputs come from the helper's reports;
// folders, files, the lock and the browser are those of the X11 edition. The program's windows
// are drawn through Xwayland. Where KWin gives the X11 programs every key typed in any program (its
// Legacy X11 App Support set to All), the keys are read as on X11 and the helper takes none; the
// setting is followed while the program runs.
class HelperPlatform final : public QtPlatform {
  public:
    // `keysChanged` runs when the keys the helper must take for the program have changed; the
    // helper learns them by asking (HelperReports::WantedKeys).
    HelperPlatform(_XDisplay* display, std::string sessionName, const std::string& sessionBus,
                   HelperReports& reports, std::function<void()> keysChanged);

    platform::PointerReading ReadPointer() override;
    bool KeyDown(platform::Key key) override;
    platform::KeySet TakeKeyPresses() override;
    void UseKeys(platform::KeySet keys) override;
    bool TakesKeysFromOtherPrograms() override { return !KeysReachXwayland(); }
    RestWakeups WakesAtRest() override;
    void WatchPointerMotion(bool on) override;
    bool TakePointerMotionReported() override;
    bool RestInputWaiting() override;
    forms::Rect MonitorBounds(forms::Point point) override;

  private:
    bool KeysReachXwayland() const { return kwinSettings_.KeysReachXwayland(); }
    // Tells the helper the keys it is to take: those in use, none while X11 sees them.
    void TellHelperKeys();

    HelperReports& reports_;
    std::function<void()> keysChanged_;
    platform::KeySet keysInUse_;
    bool keysTold_ = false;
    KWinSettingsWatch kwinSettings_;
};

}  // namespace qt
