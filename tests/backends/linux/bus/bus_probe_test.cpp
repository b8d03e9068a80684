// The Linux edition's look at a message bus before anything waits on it: real Unix sockets that
// answer, stay silent or are not there.
#include "backends/linux/bus/bus_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fake/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using qt::BusProbe;

// How a fake bus behaves: it answers the first authentication step, accepts and never writes, or
// accepts nobody while its queue of waiting connections is full.
enum class Listener { Answers, Silent, QueueFull };

// A listening socket at a path or an abstract name.
class FakeBus {
  public:
    FakeBus(const std::string& name, bool abstract, Listener kind) : answers_(kind == Listener::Answers) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(fd_, kind == Listener::QueueFull ? 0 : 4), 0);
        if (kind == Listener::QueueFull) {
            FillQueue(address, length);
        } else {
            server_ = std::thread([this] { Serve(); });
        }
    }
    ~FakeBus() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (server_.joinable()) server_.join();
        for (const int client : waiting_) ::close(client);
        ::close(fd_);
    }

  private:
    // A silent bus keeps every client and never writes.
    void Serve() {
        std::vector<int> held;
        while (!stop_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) break;
            char request[128];
            if (!answers_) {
                held.push_back(client);
                continue;
            }
            if (::read(client, request, sizeof request) > 0) {
                const char answer[] = "OK 0123456789abcdef0123456789abcdef\r\n";
                (void)!::write(client, answer, sizeof answer - 1);
            }
            ::close(client);
        }
        for (const int client : held) ::close(client);
    }

    // Connects until the kernel refuses a further one at once, as it does when earlier clients (a
    // probe's own abandoned connections among them) wait unaccepted.
    void FillQueue(const sockaddr_un& address, socklen_t length) {
        for (int i = 0; i < 64; ++i) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(client, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
                EXPECT_EQ(errno, EAGAIN);
                ::close(client);
                return;
            }
            waiting_.push_back(client);
        }
        ADD_FAILURE() << "the queue never filled";
    }

    int fd_ = -1;
    bool answers_;
    std::vector<int> waiting_;
    std::atomic<bool> stop_ = false;
    std::thread server_;
};

TEST(BusProbe, ABusCountsOnlyWhenItAnswersInTime) {
    fake::TempFolder folder;
    const std::string answering = (folder.Path() / "answering").string();
    const std::string silent = (folder.Path() / "silent").string();
    const std::string full = (folder.Path() / "full").string();
    const std::string abstractName = "quillmark-test-" + std::to_string(::getpid());
    const FakeBus answeringBus(answering, false, Listener::Answers);
    const FakeBus silentBus(silent, false, Listener::Silent);
    const FakeBus fullBus(full, false, Listener::QueueFull);
    const FakeBus abstractBus(abstractName, true, Listener::Answers);
    struct Case {
        std::string address;
        BusProbe expected;
    };
    const Case cases[] = {
        {"unix:path=" + answering, BusProbe::Answers},
        {"unix:path=" + answering + ",guid=0123456789abcdef0123456789abcdef", BusProbe::Answers},
        {"unix:abstract=" + abstractName, BusProbe::Answers},
        {"unix:path=" + silent, BusProbe::Silent},
        // Someone listens there and takes no one in: silent, so the connector tries again later.
        {"unix:path=" + full, BusProbe::Silent},
        {"unix:path=" + (folder.Path() / "nothing").string(), BusProbe::Absent},
        {"unix:path=" + (folder.Path() / "nothing").string() + ";unix:path=" + answering, BusProbe::Answers},
        {"unix:path=" + silent + ";unix:path=" + (folder.Path() / "nothing").string(), BusProbe::Silent},
        {"tcp:host=localhost,port=1", BusProbe::Answers},  // not looked at: left to libdbus as before
        {"", BusProbe::Absent},
    };
    for (const Case& c : cases) EXPECT_EQ(qt::ProbeBus(c.address, 2s), c.expected) << c.address;
}

// A bus that must be there is waited for while it stays silent, and only then.
TEST(BusProbe, ABusThatMustBeThereIsWaitedForWhileSilent) {
    fake::TempFolder folder;
    const std::string answering = (folder.Path() / "answering").string();
    const std::string silent = (folder.Path() / "silent").string();
    const FakeBus answeringBus(answering, false, Listener::Answers);
    const FakeBus silentBus(silent, false, Listener::Silent);
    const struct {
        std::string address;
        bool answers;
        int waits;
    } cases[] = {
        {"unix:path=" + answering, true, 0},
        {"unix:path=" + silent, false, 1},
        {"unix:path=" + (folder.Path() / "nothing").string(), false, 0},
    };
    for (const auto& c : cases) {
        int waits = 0;
        EXPECT_EQ(qt::BusAnswersWithin(c.address, 300ms, [&waits] { ++waits; }), c.answers) << c.address;
        EXPECT_EQ(waits, c.waits) << c.address;
    }
}

// libdbus connects to $XDG_RUNTIME_DIR/bus by itself when the variable is not set: that place is
// the session bus's address then, and is what start-up must look at.
TEST(BusProbe, TheSessionBusIsTheVariableElseTheRuntimeFoldersSocket) {
    fake::TempFolder folder;
    const auto withSocket = folder.Path() / "run time";  // a space, escaped in the address
    const auto withFile = folder.Path() / "file";
    const auto empty = folder.Path() / "empty";
    std::filesystem::create_directories(withSocket);
    std::filesystem::create_directories(withFile);
    std::filesystem::create_directories(empty);
    std::ofstream(withFile / "bus") << "not a socket";
    const FakeBus silentBus((withSocket / "bus").string(), false, Listener::Silent);
    const std::string socketAddress = "unix:path=" + folder.Path().string() + "/run%20time/bus";
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::string address;
    } cases[] = {
        {"the variable",
         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}, {"XDG_RUNTIME_DIR", withSocket}},
         "unix:path=/x"},
        {"unset, a socket in the runtime folder", {{"XDG_RUNTIME_DIR", withSocket}}, socketAddress},
        {"empty, a socket in the runtime folder",
         {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", withSocket}},
         socketAddress},
        {"unset, a plain file there", {{"XDG_RUNTIME_DIR", withFile}}, ""},
        {"unset, nothing there", {{"XDG_RUNTIME_DIR", empty}}, ""},
        {"nothing set", {}, ""},
    };
    for (const auto& c : cases) {
        const auto environment = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(qt::SessionBusAddress(environment), c.address) << c.name;
    }
    EXPECT_EQ(qt::ProbeBus(socketAddress, 300ms), BusProbe::Silent);
}

}  // namespace
