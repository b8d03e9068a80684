// The bus connector and the screen-saver watch, whose connecting runs on threads of their own, against
// a private message bus (dbus-daemon) and a socket that never answers. Built with ThreadSanitizer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "backends/linux/bus/bus_connection.h"
#include "backends/linux/bus/session_away.h"
#include "fake/temp_folder.h"

namespace {

using qt::BusConnector;

// Runs the event loop until the condition holds or the time is out; whether it holds.
bool LoopUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return condition();
}

// A message bus of the test's own; started with posix_spawn, as a fork of a process with threads is
// not for ThreadSanitizer. It ends with the test, or after a minute should the test die first, and
// holds none of the test's output open.
class PrivateBus {
  public:
    PrivateBus() {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* const argv[] = {const_cast<char*>("timeout"),
                              const_cast<char*>("60"),
                              const_cast<char*>("dbus-daemon"),
                              const_cast<char*>("--session"),
                              const_cast<char*>("--nofork"),
                              const_cast<char*>("--print-address=1"),
                              nullptr};
        if (::posix_spawnp(&pid_, "timeout", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char c = 0;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& Address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

// A socket that takes connections into its backlog and never answers: a bus still starting.
class SilentSocket {
  public:
    explicit SilentSocket(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 8), 0);
    }
    ~SilentSocket() { ::close(fd_); }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

  private:
    int fd_ = -1;
};

// Each test's own private bus: the connection the connector makes to a session bus other than Qt's
// keeps its name in the process, and would be found again, connected to the last test's bus.
class Threads : public testing::Test {
  protected:
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("quillmark_session_bus")); }
};

TEST_F(Threads, ConnectorHandsTheConnectionToTheReceiversThread) {
    const PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    QObject receiver;
    bool connected = false;
    bool onReceiversThread = false;
    {
        const BusConnector connector(BusConnector::Bus::Session, bus.Address(), &receiver,
                                     [&](const QDBusConnection& connection) {
                                         connected = connection.isConnected();
                                         onReceiversThread = QThread::currentThread() == receiver.thread();
                                     });
        EXPECT_TRUE(LoopUntil([&] { return connected; }));
    }
    EXPECT_TRUE(onReceiversThread);
}

TEST_F(Threads, ConnectorOnASilentBusStopsWhenDestroyed) {
    const fake::TempFolder folder;
    const std::string path = folder.Path().string() + "/bus";
    const SilentSocket silent(path);
    QObject receiver;
    bool called = false;
    QElapsedTimer timer;
    {
        const BusConnector connector(BusConnector::Bus::Session, "unix:path=" + path, &receiver,
                                     [&](const QDBusConnection&) { called = true; });
        LoopUntil([] { return false; }, 300);
        timer.start();
    }
    // At most one attempt of 2 s goes on after the request to stop.
    EXPECT_LT(timer.elapsed(), 3000);
    LoopUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
}

TEST_F(Threads, ConnectorGivesUpABusThatIsNotThere) {
    const fake::TempFolder folder;
    QObject receiver;
    bool called = false;
    const BusConnector connector(BusConnector::Bus::Session, "unix:path=" + folder.Path().string() + "/none",
                                 &receiver, [&](const QDBusConnection&) { called = true; });
    LoopUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

// The desktop's screen saver turning on arrives as a signal on the session bus that the watch connected
// to on its thread; the system bus (here the same private bus, without logind) is connected to as well.
TEST_F(Threads, ScreenSaverWatchSeesTheDesktopsScreenSaver) {
    const PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
    int changes = 0;
    qt::SessionAway away([&] { ++changes; }, bus.Address());
    QDBusConnection sender =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), QStringLiteral("screen_saver"));
    ASSERT_TRUE(sender.isConnected());
    QDBusMessage activeChanged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                            QStringLiteral("org.freedesktop.ScreenSaver"),
                                                            QStringLiteral("ActiveChanged"));
    activeChanged << true;
    // Sent again until the watch, once connected, has seen it.
    EXPECT_TRUE(LoopUntil([&] {
        sender.send(activeChanged);
        return away.Away();
    }));
    EXPECT_EQ(changes, 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("screen_saver"));
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
