/*
 * Receives the compositor helper's reports on the session bus and keeps them for the program: the
 * pointer's place and motion, its visibility, pressed keys and the output rectangles. It also
 * answers which keys are wanted. Each report passes through CallerAccepted, which lets through
 * only a sender that callers_ accepts, and Hello is the call that introduces that sender. When the
 * compositor's service changes owner, the new owner goes to callers_ and the kept reports are
 * dropped.
 */
#include "backends/linux/helper/helper_reports.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <cstdio>
#include <string>

namespace qt {

HelperReports::HelperReports(const QString& compositorService)
    : compositorWatcher_(compositorService, QDBusConnection::sessionBus(),
                         QDBusServiceWatcher::WatchForOwnerChange) {
    QObject::connect(&compositorWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         callers_.CompositorOwner(newOwner.toStdString());
                         ForgetReports();
                     });
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The owner at start is read once here; later changes arrive through the watcher.
    if (bus.isConnected() && bus.interface())
        callers_.CompositorOwner(bus.interface()->serviceOwner(compositorService).value().toStdString());
}

bool HelperReports::Publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // The object is registered before the service name, so the name is never owned without the
    // object behind it.
    if (!bus.registerObject(QString::fromLatin1(platform::kHelperPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    return bus.registerService(QString::fromLatin1(platform::kHelperService));
}

bool HelperReports::CallerAccepted() {
    // Calls made directly from C++ rather than over D-Bus are always accepted.
    if (!calledFromDBus() || callers_.Accepts(message().service().toStdString())) return true;
    sendErrorReply(QDBusError::AccessDenied,
                   QStringLiteral("only the compositor's helper, after its Hello, reports to the program"));
    return false;
}

void HelperReports::RefuseArguments(const char* what) {
    sendErrorReply(QDBusError::InvalidArgs, QString::fromLatin1(what));
}

int HelperReports::Hello(int helperVersion, const QString& helperName) {
    using Greeting = platform::HelperCallers::Greeting;
    const Greeting greeting = callers_.Hello(message().service().toStdString(), helperVersion);
    if (greeting == Greeting::NotTheCompositor) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the compositor's helper says Hello"));
        return 0;
    }
    if (greeting == Greeting::VersionDiffers) {
        std::fprintf(stderr,
                     "quillmark: the compositor's helper (%s) speaks version %d of the program's interface, "
                     "the program version %d: it is not used\n",
                     helperName.toUtf8().constData(), helperVersion, platform::kHelperInterfaceVersion);
    }
    if (greeted_) greeted_(greeting == Greeting::Accepted);
    // The program's own version is returned even when it differs, so the helper sees the mismatch
    // too; in that case greeted_ gets false.
    return platform::kHelperInterfaceVersion;
}

void HelperReports::WatchMotion(bool on) {
    watching_ = on;
    // Turning watching off also clears any motion already seen.
    if (!on) motion_ = false;
}

void HelperReports::PointerMoved(int x, int y) {
    if (!CallerAccepted()) return;
    const std::optional<forms::Point> at = platform::ReportedPoint(x, y);
    if (!at) return RefuseArguments("the pointer's place is out of range");
    // Motion counts only while watching and only against an earlier place, so the first report
    // after ForgetReports just sets pointer_.
    if (pointer_ && *pointer_ != *at && watching_) motion_ = true;
    pointer_ = at;
}

void HelperReports::PointerShown(bool shown) {
    if (!CallerAccepted()) return;
    if (shown != shown_) shownChanged_ = true;
    shown_ = shown;
}

void HelperReports::KeyPressed(const QString& key) {
    if (!CallerAccepted()) return;
    const std::string name = key.toStdString();
    const auto pressed = platform::KeyOfCode(platform::kHelperKeyNames, std::string_view(name));
    if (!pressed) return RefuseArguments("no such key");
    pressed_.Add(*pressed);
}

void HelperReports::OutputsChanged(const QString& rects) {
    if (!CallerAccepted()) return;
    std::optional<std::vector<forms::Rect>> outputs = platform::ParseOutputRects(rects.toStdString());
    if (!outputs) return RefuseArguments("the outputs do not read as \"x y width height\" within range");
    // Each report replaces the whole list, and one that does not parse is refused and leaves the
    // old list.
    outputs_ = std::move(*outputs);
}

QString HelperReports::WantedKeys() {
    if (!CallerAccepted()) return {};
    return QString::fromStdString(platform::KeyNames(wanted_));
}

QString HelperReports::KeyTitle(const QString& key) {
    if (!CallerAccepted()) return {};
    // A prefix of "Marker" and key "F9" give "Marker: F9".
    return keyTitlePrefix_ + QStringLiteral(": ") + key;
}

void HelperReports::Goodbye() {
    if (CallerAccepted()) ForgetReports();
}

void HelperReports::ForgetReports() {
    pointer_.reset();
    outputs_.clear();
    motion_ = false;
    // shown_, shownChanged_, watching_ and the wanted keys are left as they are.
    pressed_ = {};
}

void HelperReports::SetWanted(platform::KeySet keys) {
    // WantedKeysChanged goes out only when the set differs.
    if (keys == wanted_) return;
    wanted_ = keys;
    Q_EMIT WantedKeysChanged(QString::fromStdString(platform::KeyNames(wanted_)));
}

}  // namespace qt
