#include "backends/linux/x11/qt_platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "backends/linux/x11/instance_lock.h"
#include "i18n/language_rule.h"
#include "platform/desktop_entry.h"

namespace qt {

namespace {

std::string NativePath(const QString& path) {
    return QDir::cleanPath(path).toStdString();
}

// Read at start-up, while the file is surely the one running: a package upgrade may replace it later.
std::string StartedProgramPath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : platform::RunningProgramPath(path.string());
}

}  // namespace

QtPlatform::QtPlatform(_XDisplay* display, std::string displayName, const std::string& sessionBusAddress)
    : platform::PosixFilesPlatform(platform::PathRules::Posix()),
      x11_(display),
      eventsPump_(events_),
      displayName_(std::move(displayName)),
      exeName_(StartedProgramPath()),
      away_(
          [this] {
              if (awayChanged_) awayChanged_(away_.Away());
          },
          sessionBusAddress) {
    away_.SetXScreenSaver(events_.ScreenSaverOn());
    events_.OnScreenSaverChanged([this](bool on) { away_.SetXScreenSaver(on); });
}

// A monotonic clock: the poll's arithmetic wraps at 2^32 like the system tick counter.
std::uint32_t QtPlatform::Ticks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void QtPlatform::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The image is fetched again after the server reported a change of it, and at every poll while the
// pointer reads as hidden: a reading taken while an animated cursor runs can be blank or missing,
// and kept until the next change it would hold the idle flash back however long the pointer rests.
// A missing image counts as shown; a hidden pointer is always a blank image.
platform::PointerState QtPlatform::CursorState() {
    const bool changed = events_.TakeCursorChanged();
    if (!events_.Listening() || changed || pointerHidden_)
        pointerHidden_ = x11_.PointerHidden().value_or(false);
    return pointerHidden_ ? platform::PointerState::Hidden : platform::PointerState::Shown;
}

platform::PointerReading QtPlatform::ReadPointer() {
    platform::PointerReading reading;
    const auto pointer = x11_.Pointer();
    if (!pointer) return reading;
    reading.position = forms::Point{pointer->x, pointer->y};
    reading.state = CursorState();
    return reading;
}

bool QtPlatform::KeyDown(platform::Key key) {
    return events_.KeyDown(key);
}

// Without XInput 2 no presses are seen between polls; the poll then reads only what is down.
platform::KeySet QtPlatform::TakeKeyPresses() {
    return events_.TakePresses();
}

// The events connection wakes the loop on raw key presses and cursor changes; Qt's own connection
// hears XRandR's changes of the monitors, which wake it too.
platform::Platform::RestWakeups QtPlatform::WakesAtRest() {
    return {events_.Listening(), events_.SeesCursorChanges()};
}

void QtPlatform::WatchPointerMotion(bool on) {
    events_.WatchMotion(on);
}

bool QtPlatform::TakePointerMotionReported() {
    return events_.TakeMotion();
}

bool QtPlatform::RestInputWaiting() {
    return !events_.Listening() || events_.InputWaiting();
}

// The session's being away arrives as events. DPMS reports nothing: the monitors are found asleep
// when the poll asks, and they wake only on input, which wakes the loop too.
bool QtPlatform::ScreenUnseen() {
    return away_.Away() || x11_.DisplayAsleep();
}

// Qt keeps the monitors from XRandR. Pointer, windows and monitors all use the X screen's
// coordinates, whose (0, 0) is the top-left of the whole screen: the primary monitor's corner where
// it sits there, as it usually does.
forms::Rect QtPlatform::MonitorBounds(forms::Point point) {
    const QPoint at(point.x, point.y);
    const QScreen* chosen = QGuiApplication::screenAt(at);
    if (!chosen) {
        long nearest = -1;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->geometry();
            const long dx = std::max({area.left() - at.x(), 0, at.x() - area.right()});
            const long dy = std::max({area.top() - at.y(), 0, at.y() - area.bottom()});
            if (nearest < 0 || dx * dx + dy * dy < nearest) {
                nearest = dx * dx + dy * dy;
                chosen = screen;
            }
        }
    }
    if (!chosen) chosen = QGuiApplication::primaryScreen();
    if (!chosen) return {};
    const QRect area = chosen->geometry();
    return {area.left(), area.top(), area.width(), area.height()};
}

// One copy per user and X display: two logins of one user share the runtime folder, not the display.
platform::LockResult QtPlatform::AcquireSingleInstance(const std::string& name,
                                                       std::unique_ptr<platform::InstanceLock>& held) {
    return AcquireFileLock(name, displayName_, held);
}

std::string QtPlatform::SpecialFolder(platform::Folder folder) {
    switch (folder) {
        case platform::Folder::Documents:
            // XDG_DOCUMENTS_DIR from user-dirs.dirs, else $HOME/Documents.
            return NativePath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        case platform::Folder::Startup:
            return NativePath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              "/autostart");
        case platform::Folder::Profile:
            return NativePath(QDir::homePath());
    }
    return {};
}

std::string QtPlatform::ExeName() {
    return exeName_;
}

// The start-at-logon registration is an XDG autostart entry.
std::string QtPlatform::ShortcutFileName(const std::string& title) {
    return title + ".desktop";
}

std::string QtPlatform::ShortcutTarget(const std::string& linkPath) {
    const auto text = ReadFileBytes(linkPath);
    if (!text) return {};
    return platform::EntryProgram(*text);
}

bool QtPlatform::SaveShortcut(const std::string& linkPath, const std::string& target,
                              const std::string& /*workingDirectory*/) {
    ForceDirectories(Paths().FolderPart(linkPath));
    try {
        ReplaceFileContents(linkPath, platform::AutostartEntryText("クイルマーク", target));
    } catch (const platform::FileError&) {
        return false;
    }
    return true;
}

// Qt starts the desktop's opener (xdg-open); true only tells that one was found and started.
platform::OpenResult QtPlatform::OpenUrl(const std::string& url) {
    const bool started = QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    return {started, started ? 0 : 1};
}

std::vector<std::string> QtPlatform::PreferredLanguages() {
    return i18n::PosixLanguagePreferences(&std::getenv);
}

}  // namespace qt
