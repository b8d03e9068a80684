// The Linux edition's look at a message bus before anything waits on it: real Unix sockets that
// answer, stay silent or are not there.
#include "backends/linux/bus/bus_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fake/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using qt::BusProbe;

// A listening socket at a path or an abstract name; when it answers, it writes a line to every
// client as a bus answers the first authentication step.
class FakeBus {
  public:
    FakeBus(const std::string& name, bool abstract, bool answers) : answers_(answers) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        server_ = std::thread([this] { Serve(); });
    }
    ~FakeBus() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        server_.join();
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

    int fd_ = -1;
    bool answers_;
    std::atomic<bool> stop_ = false;
    std::thread server_;
};

TEST(BusProbe, ABusCountsOnlyWhenItAnswersInTime) {
    fake::TempFolder folder;
    const std::string answering = (folder.Path() / "answering").string();
    const std::string silent = (folder.Path() / "silent").string();
    const std::string abstractName = "quillmark-test-" + std::to_string(::getpid());
    const FakeBus answeringBus(answering, false, true);
    const FakeBus silentBus(silent, false, false);
    const FakeBus abstractBus(abstractName, true, true);
    struct Case {
        std::string address;
        BusProbe expected;
    };
    const Case cases[] = {
        {"unix:path=" + answering, BusProbe::Answers},
        {"unix:path=" + answering + ",guid=0123456789abcdef0123456789abcdef", BusProbe::Answers},
        {"unix:abstract=" + abstractName, BusProbe::Answers},
        {"unix:path=" + silent, BusProbe::Silent},
        {"unix:path=" + (folder.Path() / "nothing").string(), BusProbe::Absent},
        {"unix:path=" + (folder.Path() / "nothing").string() + ";unix:path=" + answering, BusProbe::Answers},
        {"unix:path=" + silent + ";unix:path=" + (folder.Path() / "nothing").string(), BusProbe::Silent},
        {"tcp:host=localhost,port=1", BusProbe::Answers},  // not looked at: left to libdbus as before
        {"", BusProbe::Absent},
    };
    for (const Case& c : cases) EXPECT_EQ(qt::ProbeBus(c.address, 2s), c.expected) << c.address;
}

}  // namespace
