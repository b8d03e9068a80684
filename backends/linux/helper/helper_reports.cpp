#include "backends/linux/helper/helper_reports.h"

#include <QDBusConnection>
#include <string>

#include "platform/compositor_helper.h"

namespace qt {

bool HelperReports::Publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(QString::fromLatin1(platform::kHelperPath), this,
                            QDBusConnection::ExportAllSlots))
        return false;
    return bus.registerService(QString::fromLatin1(platform::kHelperService));
}

void HelperReports::WatchMotion(bool on) {
    watching_ = on;
    if (!on) motion_ = false;
}

void HelperReports::PointerMoved(int x, int y) {
    const forms::Point at{x, y};
    if (pointer_ && *pointer_ != at && watching_) motion_ = true;
    pointer_ = at;
}

void HelperReports::PointerShown(bool shown) {
    if (shown != shown_) shownChanged_ = true;
    shown_ = shown;
}

void HelperReports::KeyPressed(const QString& key) {
    const std::string name = key.toStdString();
    if (const auto pressed = platform::KeyOfCode(platform::kHelperKeyNames, std::string_view(name)))
        pressed_.Add(*pressed);
}

void HelperReports::OutputsChanged(const QString& rects) {
    outputs_ = platform::ParseOutputRects(rects.toStdString());
}

QString HelperReports::WantedKeys() const {
    return QString::fromStdString(platform::KeyNames(wanted_));
}

}  // namespace qt
