/*
 * A QObject published on the session bus whose methods the compositor helper calls to report
 * pointer position, pointer visibility, key presses and outputs; the values are kept here for
 * polls to read. The other way, WantedKeys and the WantedKeysChanged signal tell the helper which
 * keys to take. Hello starts watching the caller's bus name, so when that name goes away, or on
 * Goodbye, HelperGone clears the reports.
 */
#include "backends/qt/helper_reports.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>
#include <string>

#include "platform/compositor_helper.h"

namespace qt {

HelperReports::HelperReports() {
    // Only disappearance is watched; the name to watch is set when Hello arrives.
    helperWatcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&helperWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                     [this](const QString&) { HelperGone(); });
}

bool HelperReports::Publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // The object is registered before the service name, so the name appears with the object
    // already in place; either failing returns false.
    if (!bus.registerObject(QString::fromLatin1(platform::kHelperPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    return bus.registerService(QString::fromLatin1(platform::kHelperService));
}

void HelperReports::WatchMotion(bool on) {
    watching_ = on;
    if (!on) motion_ = false;
}

void HelperReports::PointerMoved(int x, int y) {
    const forms::Point at{x, y};
    // The first report only sets the position; motion counts only for a real move while watched,
    // so (10,10) reported twice adds none.
    if (pointer_ && *pointer_ != at && watching_) motion_ = true;
    pointer_ = at;
}

void HelperReports::PointerShown(bool shown) {
    // The flag is set on a flip and not cleared here.
    if (shown != shown_) shownChanged_ = true;
    shown_ = shown;
}

void HelperReports::KeyPressed(const QString& key) {
    const std::string name = key.toStdString();
    // Names not in kHelperKeyNames are ignored.
    if (const auto pressed = platform::KeyOfCode(platform::kHelperKeyNames, std::string_view(name)))
        pressed_.Add(*pressed);
}

void HelperReports::OutputsChanged(const QString& rects) {
    outputs_ = platform::ParseOutputRects(rects.toStdString());
}

void HelperReports::SetWanted(platform::KeySet keys) {
    // The signal fires only on a real change, so setting the same keys again stays silent.
    const bool changed = !(keys == wanted_);
    wanted_ = keys;
    if (changed) Q_EMIT WantedKeysChanged();
}

unsigned HelperReports::Hello(unsigned helperVersion, const QString& helperName) {
    // A version mismatch is only logged; the helper still gets this program's version to decide
    // for itself.
    if (helperVersion != kInterfaceVersion) {
        std::fprintf(stderr, "quillmark: the helper %s speaks version %u of the interface, this program %u\n",
                     helperName.toLocal8Bit().constData(), helperVersion, kInterfaceVersion);
    }
    // A direct call has no bus message, so the watch is set only for calls over D-Bus, on the
    // caller's name.
    if (calledFromDBus()) {
        helperWatcher_.setConnection(connection());
        helperWatcher_.setWatchedServices({message().service()});
    }
    return kInterfaceVersion;
}

void HelperReports::Goodbye() {
    HelperGone();
}

void HelperReports::HelperGone() {
    // wanted_ is kept, so a new helper can ask for the keys again.
    helperWatcher_.setWatchedServices({});
    pointer_.reset();
    outputs_.clear();
    motion_ = false;
    pressed_ = {};
}

QString HelperReports::WantedKeys() const {
    return QString::fromStdString(platform::KeyNames(wanted_));
}

}  // namespace qt
