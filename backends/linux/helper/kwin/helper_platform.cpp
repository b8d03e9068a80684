#include "backends/linux/helper/kwin/helper_platform.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <cstdio>
#include <fstream>
#include <string>

#include "backends/linux/wayland/output_rules.h"
#include "platform/compositor_helper.h"

namespace qt {

namespace {

// Who holds the bus name, for a line on standard error: its process and command.
std::string NameHolder(const char* name) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> pid = bus ? bus->servicePid(QString::fromLatin1(name)) : QDBusReply<uint>();
    if (!pid.isValid()) return "no one it could name";
    std::ifstream commandFile("/proc/" + std::to_string(pid.value()) + "/comm");
    std::string command;
    std::getline(commandFile, command);
    return "process " + std::to_string(pid.value()) + " (" + command + ")";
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
    return outputs[*wayland::OutputNearest(outputs, point)];
}

platform::LockResult HelperPlatform::AcquireSingleInstance(const std::string& name,
                                                           std::unique_ptr<platform::InstanceLock>& held) {
    const platform::LockResult lock = QtPlatform::AcquireSingleInstance(name, held);
    if (lock != platform::LockResult::Acquired || reports_.Publish()) return lock;
    held.reset();
    std::fprintf(stderr,
                 "quillmark: the session bus name %s cannot be had: it is held by %s. The program's KWin "
                 "script reports to that name, so this copy ends.\n",
                 platform::kHelperService, NameHolder(platform::kHelperService).c_str());
    return platform::LockResult::NameHeldByAnotherProgram;
}

}  // namespace qt
