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

}  // namespace

BusConnector::BusConnector(Bus bus, std::string address, QObject* receiver,
                           std::function<void(QDBusConnection)> connected)
    : bus_(bus), address_(std::move(address)), receiver_(receiver), connected_(std::move(connected)) {
    if (address_.empty()) return;
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

// The session bus that Qt knows from the environment is shared with Qt's own users of it; one that
// was kept from Qt (see main) gets a connection of its own.
void BusConnector::Run(std::stop_token stop) {
    for (auto pause = kFirstPause; !stop.stop_requested(); pause = std::min(pause * 2, kLongestPause)) {
        const BusProbe probe = ProbeBus(address_, kAnswerWithin);
        if (probe == BusProbe::Absent) return;
        if (probe == BusProbe::Answers) break;
        if (!Pause(stop, pause)) return;
    }
    if (stop.stop_requested()) return;
    QDBusConnection connection = bus_ == Bus::System ? QDBusConnection::systemBus()
                                 : address_ == SessionBusAddress()
                                     ? QDBusConnection::sessionBus()
                                     : QDBusConnection::connectToBus(QString::fromStdString(address_),
                                                                     QStringLiteral("quillmark_session_bus"));
    if (!connection.isConnected() || stop.stop_requested()) return;
    QMetaObject::invokeMethod(
        receiver_, [connected = connected_, connection] { connected(connection); }, Qt::QueuedConnection);
}

}  // namespace qt
