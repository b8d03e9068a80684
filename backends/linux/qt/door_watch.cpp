#include "backends/linux/qt/door_watch.h"

#include <QDBusConnectionInterface>

namespace qt {

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
}

DoorWatch::DoorWatch(QDBusConnection bus)
    : busWatch_(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange),
      tray_([this](bool) { TrayChanged(); }) {
    if (bus.isConnected() && bus.interface())
        watcherOnBus_ = bus.interface()->isServiceRegistered(kWatcherService);
    told_ = Current();
    QObject::connect(&busWatch_, &QDBusServiceWatcher::serviceOwnerChanged,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         WatcherChanged(!newOwner.isEmpty());
                     });
}

int DoorWatch::Listen(std::function<void(Door door)> listener) {
    listeners_.emplace(nextKey_, std::move(listener));
    return nextKey_++;
}

void DoorWatch::WatcherChanged(bool onBus) {
    watcherOnBus_ = onBus;
    Tell();
}

// A tray that comes or goes beside a watcher changes nothing.
void DoorWatch::TrayChanged() {
    if (Current() != told_) Tell();
}

// A copy: a listener may forget itself or listen anew while being told.
void DoorWatch::Tell() {
    const Door door = Current();
    told_ = door;
    const auto listeners = listeners_;
    for (const auto& [key, listener] : listeners) listener(door);
}

}  // namespace qt
