#include "backends/linux/qt/door_watch.h"

#include <QDBusConnectionInterface>

namespace qt {

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kSettleMs = 300;
}  // namespace

DoorWatch::DoorWatch(QDBusConnection bus)
    : busWatch_(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange),
      tray_([this](bool) { settle_.start(); }) {
    if (bus.isConnected() && bus.interface())
        watcherOnBus_ = bus.interface()->isServiceRegistered(kWatcherService);
    told_ = Current();
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    QObject::connect(&settle_, &QTimer::timeout, [this] { Settled(); });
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
    watcherChanged_ = true;
    settle_.start();
}

// A tray that comes or goes beside a watcher changes nothing; a new watcher is told of even then.
void DoorWatch::Settled() {
    if (!watcherChanged_ && Current() == told_) return;
    watcherChanged_ = false;
    Tell();
}

// A copy: a listener may forget itself or listen anew while being told.
void DoorWatch::Tell() {
    const Door door = Current();
    told_ = door;
    const auto listeners = listeners_;
    for (const auto& [key, listener] : listeners) listener(door);
}

}  // namespace qt
