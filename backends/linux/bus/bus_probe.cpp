#include "backends/linux/bus/bus_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace qt {

namespace {

// A socket descriptor closed on every path.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_;
};

// A value of an address, with its %XX escapes undone.
std::string Unescaped(std::string_view value) {
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            plain += static_cast<char>(std::strtol(std::string(value.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// The socket address of one "unix:path=…" or "unix:abstract=…" entry; nothing for anything else.
std::optional<sockaddr_un> UnixSocketOf(std::string_view entry) {
    constexpr std::string_view kUnix = "unix:";
    if (entry.substr(0, kUnix.size()) != kUnix) return std::nullopt;
    entry.remove_prefix(kUnix.size());
    while (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = pair.substr(0, equals);
        if (key != "path" && key != "abstract") continue;
        const std::string name = Unescaped(pair.substr(equals + 1));
        sockaddr_un socket{};
        socket.sun_family = AF_UNIX;
        const std::size_t offset = key == "abstract" ? 1 : 0;  // an abstract name starts with a 0 byte
        if (name.empty() || name.size() + offset >= sizeof socket.sun_path) return std::nullopt;
        std::memcpy(socket.sun_path + offset, name.data(), name.size());
        return socket;
    }
    return std::nullopt;
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool Wait(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    pollfd watched{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, MillisecondsLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & events) != 0;
}

// The client's first bytes: a zero byte, then a request to authenticate as the user running us.
std::string AuthRequest() {
    const std::string uid = std::to_string(::getuid());
    std::string hex;
    for (const char digit : uid) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[(digit >> 4) & 0xF];
        hex += kHex[digit & 0xF];
    }
    return std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
}

socklen_t LengthOf(const sockaddr_un& address) {
    const bool abstract = address.sun_path[0] == '\0';
    const std::size_t name = abstract ? 1 + std::strlen(address.sun_path + 1) : std::strlen(address.sun_path);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name);
}

// How long a connection refused for a full queue waits before it is tried again.
constexpr std::chrono::milliseconds kFullQueuePause{20};

// Connects without blocking: nothing once connected, else what the failure tells of the bus. A Unix
// socket whose listener's queue is full refuses at once with EAGAIN (the connection is not queued):
// someone listens there and takes no one in yet, so the connection is tried again until the time is
// up, and the bus then counts as silent.
std::optional<BusProbe> Connect(int fd, const sockaddr_un& address,
                                std::chrono::steady_clock::time_point deadline) {
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), LengthOf(address)) != 0) {
        if (errno == EINPROGRESS) {
            if (Wait(fd, POLLOUT, deadline)) return std::nullopt;
            return BusProbe::Silent;
        }
        if (errno != EAGAIN && errno != EINTR) return BusProbe::Absent;
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return BusProbe::Silent;
        ::poll(nullptr, 0, std::min(left, static_cast<int>(kFullQueuePause.count())));
    }
    return std::nullopt;
}

BusProbe ProbeSocket(const sockaddr_un& address, std::chrono::steady_clock::time_point deadline) {
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Fd() < 0) return BusProbe::Absent;
    if (const auto failed = Connect(socket.Fd(), address, deadline)) return *failed;
    const std::string request = AuthRequest();
    if (::send(socket.Fd(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return BusProbe::Absent;
    if (!Wait(socket.Fd(), POLLIN, deadline)) return BusProbe::Silent;
    char answer[64];
    return ::recv(socket.Fd(), answer, sizeof answer, 0) > 0 ? BusProbe::Answers : BusProbe::Absent;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A path as an address value: every byte but the few that need none as %XX.
std::string Escaped(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           std::string_view("-_/.\\*").find(c) != std::string_view::npos;
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

bool IsOwnSocket(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

}  // namespace

std::string SessionBusAddress(const std::function<const char*(const char*)>& environment) {
    const char* address = environment("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    const char* runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    const std::string socket = std::string(runtime) + "/bus";
    return IsOwnSocket(socket) ? "unix:path=" + Escaped(socket) : std::string();
}

std::string SessionBusAddress() {
    return SessionBusAddress([](const char* name) { return std::getenv(name); });
}

std::string SystemBusAddress() {
    const std::string address = Environment("DBUS_SYSTEM_BUS_ADDRESS");
    return address.empty() ? "unix:path=/var/run/dbus/system_bus_socket" : address;
}

std::vector<std::optional<sockaddr_un>> BusSocketsOf(std::string_view address) {
    std::vector<std::optional<sockaddr_un>> sockets;
    while (!address.empty()) {
        const std::size_t semicolon = address.find(';');
        const std::string_view entry = address.substr(0, semicolon);
        address = semicolon == std::string_view::npos ? std::string_view() : address.substr(semicolon + 1);
        if (!entry.empty()) sockets.push_back(UnixSocketOf(entry));
    }
    return sockets;
}

// libdbus tries the entries in order and takes the first that connects.
BusProbe ProbeBus(const std::string& address, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    BusProbe found = BusProbe::Absent;
    for (const auto& socket : BusSocketsOf(address)) {
        if (!socket) return BusProbe::Answers;
        const BusProbe probe = ProbeSocket(*socket, deadline);
        if (probe == BusProbe::Answers) return probe;
        if (probe == BusProbe::Silent) found = probe;
    }
    return found;
}

bool BusAnswersWithin(const std::string& address, std::chrono::milliseconds limit,
                      const std::function<void()>& waiting) {
    constexpr std::chrono::milliseconds kEachProbe{2000};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (bool told = false;; told = true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const BusProbe probe = ProbeBus(address, std::min(left, kEachProbe));
        if (probe != BusProbe::Silent) return probe == BusProbe::Answers;
        if (!told && waiting) waiting();
    }
}

}  // namespace qt
