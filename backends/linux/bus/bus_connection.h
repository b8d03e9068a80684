#pragma once

#include <QDBusConnection>
#include <functional>
#include <string>
#include <thread>

class QObject;

namespace qt {

// Connects to a message bus on a thread of its own, so that a bus that accepts the connection and
// never answers (one still starting at logon, or a wedged one) holds nobody up: the thread first sees
// the bus answer (ProbeBus), and tries again after a growing pause while it stays silent; a bus that
// is not there is given up. `connected` runs on the receiver's thread with the connection once it is
// made. The receiver must outlive this object.
class BusConnector {
  public:
    enum class Bus { Session, System };
    BusConnector(Bus bus, std::string address, QObject* receiver,
                 std::function<void(QDBusConnection)> connected);
    // Stops the thread, which may take as long as one connection attempt.
    ~BusConnector() = default;
    BusConnector(const BusConnector&) = delete;
    BusConnector& operator=(const BusConnector&) = delete;

  private:
    void Run(std::stop_token stop);

    Bus bus_;
    std::string address_;
    QObject* receiver_;
    std::function<void(QDBusConnection)> connected_;
    std::jthread thread_;
};

}  // namespace qt
