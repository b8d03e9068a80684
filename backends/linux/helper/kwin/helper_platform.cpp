#include "backends/linux/helper/kwin/helper_platform.h"

#include <algorithm>

namespace qt {

namespace {

// In 64 bits: the places are within the helper's coordinate limit, their differences and squares not
// within int.
long long SquaredDistanceTo(const forms::Rect& area, forms::Point at) {
    const long long left = area.left;
    const long long top = area.top;
    const long long dx = std::max({left - at.x, 0LL, at.x - (left + area.width - 1)});
    const long long dy = std::max({top - at.y, 0LL, at.y - (top + area.height - 1)});
    return dx * dx + dy * dy;
}

}  // namespace

HelperPlatform::HelperPlatform(_XDisplay* display, std::string sessionName, const std::string& sessionBus,
                               HelperReports& reports, std::function<void()> keysChanged)
    : QtPlatform(display, std::move(sessionName), sessionBus),
      reports_(reports),
      keysChanged_(std::move(keysChanged)),
      // The helper is loaded at the first UseKeys; a change before it has nothing to tell.
      kwinSettings_([this] {
          if (keysTold_) TellHelperKeys();
      }) {}

// Until the helper first reports, the pointer cannot be read.
platform::PointerReading HelperPlatform::ReadPointer() {
    platform::PointerReading reading;
    reports_.TakeShownChanged();
    reading.position = reports_.Pointer();
    if (!reading.position) return reading;
    reading.state =
        reports_.PointerVisible() ? platform::PointerState::Shown : platform::PointerState::Hidden;
    return reading;
}

// A compositor hands over presses, never whether a key is held; X11 tells both.
bool HelperPlatform::KeyDown(platform::Key key) {
    return KeysReachXwayland() && QtPlatform::KeyDown(key);
}

// Both ways are emptied at every poll, so that a switch between them brings no press from long ago.
platform::KeySet HelperPlatform::TakeKeyPresses() {
    const platform::KeySet seenByX11 = QtPlatform::TakeKeyPresses();
    const platform::KeySet reported = reports_.TakePresses();
    return KeysReachXwayland() ? seenByX11 : reported;
}

void HelperPlatform::UseKeys(platform::KeySet keys) {
    keysInUse_ = keys;
    TellHelperKeys();
}

void HelperPlatform::TellHelperKeys() {
    const platform::KeySet taken = KeysReachXwayland() ? platform::KeySet{} : keysInUse_;
    if (keysTold_ && taken == reports_.Wanted()) return;
    keysTold_ = true;
    reports_.SetWanted(taken);
    if (keysChanged_) keysChanged_();
}

// Presses (reported, or seen by X11) and the pointer's showing and hiding wake the loop.
platform::Platform::RestWakeups HelperPlatform::WakesAtRest() {
    return {true, true};
}

void HelperPlatform::WatchPointerMotion(bool on) {
    reports_.WatchMotion(on);
}

bool HelperPlatform::TakePointerMotionReported() {
    return reports_.TakeMotion();
}

bool HelperPlatform::RestInputWaiting() {
    return reports_.InputWaiting() || (KeysReachXwayland() && KeyPressWaiting());
}

// The outputs as the compositor reports them, in the pointer's own coordinates; before the first
// report, what Xwayland tells.
forms::Rect HelperPlatform::MonitorBounds(forms::Point point) {
    const std::vector<forms::Rect>& outputs = reports_.Outputs();
    if (outputs.empty()) return QtPlatform::MonitorBounds(point);
    const auto nearest =
        std::min_element(outputs.begin(), outputs.end(), [point](const auto& a, const auto& b) {
            return SquaredDistanceTo(a, point) < SquaredDistanceTo(b, point);
        });
    return *nearest;
}

}  // namespace qt
