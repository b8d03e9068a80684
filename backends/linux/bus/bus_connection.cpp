#include "backends/linux/bus/bus_connection.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "backends/linux/bus/bus_probe.h"

namespace qt {

namespace {

using namespace std::chrono_literals;

constexpr auto kAnswerWithin = 2s;
constexpr auto kFirstPause = 1s;
constexpr auto kLongestPause = 60s;

// Waits the time out, or less when asked to stop; false when asked to stop.
bool Pause(std::stop_token stop, std::chrono::seconds time) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    return !woken.wait_for(lock, stop, time, [] { return false; });
}

// Qt's own session connection where it has one; start-up may have kept a silent bus from Qt
// (SessionBusKeptFromQt), and the bus, answering now, then gets a connection of its own.
QDBusConnection SessionConnection(const std::string& address) {
    QDBusConnection shared = QDBusConnection::sessionBus();
    if (shared.isConnected()) return shared;
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("quillmark_session_bus"));
}

}  // namespace

BusConnector::BusConnector(Bus bus, std::string address, QObject* receiver,
                           std::function<void(QDBusConnection)> connected)
    : bus_(bus),
      address_(std::move(address)),
      receiver_(receiver),
      connected_(std::make_shared<const std::function<void(QDBusConnection)>>(std::move(connected))) {
    if (address_.empty()) return;
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void BusConnector::Run(std::stop_token stop) {
    for (auto pause = kFirstPause; !stop.stop_requested(); pause = std::min(pause * 2, kLongestPause)) {
        const BusProbe probe = ProbeBus(address_, kAnswerWithin);
        if (probe == BusProbe::Absent) return;
        if (probe == BusProbe::Answers) break;
        if (!Pause(stop, pause)) return;
    }
    if (stop.stop_requested()) return;
    QDBusConnection connection =
        bus_ == Bus::System ? QDBusConnection::systemBus() : SessionConnection(address_);
    if (!connection.isConnected() || stop.stop_requested()) return;
    QMetaObject::invokeMethod(
        receiver_, [connected = connected_, connection] { (*connected)(connection); }, Qt::QueuedConnection);
}

}  // namespace qt
