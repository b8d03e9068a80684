#pragma once

#include <functional>
#include <string>

#include "backends/qt/helper_reports.h"
#include "backends/qt/qt_platform.h"

namespace qt {

// The operating-system services on a Wayland desktop whose compositor runs a helper of the program's
// (a KWin script on Plasma): the pointer, the keys and the outputs come from the helper's reports;
// folders, files, the lock and the browser are those of the X11 edition. The program's windows
// are drawn through Xwayland.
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
    bool TakesKeysFromOtherPrograms() override { return true; }
    RestWakeups WakesAtRest() override;
    void WatchPointerMotion(bool on) override;
    bool TakePointerMotionReported() override;
    bool RestInputWaiting() override;
    forms::Rect MonitorBounds(forms::Point point) override;

  private:
    HelperReports& reports_;
    std::function<void()> keysChanged_;
    bool keysTold_ = false;
};

}  // namespace qt
