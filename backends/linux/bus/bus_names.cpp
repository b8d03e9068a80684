/*
 * Polls the session bus every 200 ms until the name is owned or waitMs has passed; without a
 * connection it answers false at once.
 */
#include "backends/linux/bus/bus_names.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

namespace qt {

bool NameOnSessionBus(const QString& name, int waitMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (bus.interface()->isServiceRegistered(name)) return true;
        if (waited.elapsed() >= waitMs) return false;
        QThread::msleep(200);
    }
}

}  // namespace qt
