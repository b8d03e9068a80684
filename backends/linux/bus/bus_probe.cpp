/*
 * Checks whether a D-Bus address has a bus that actually replies. Each unix entry of the
 * semicolon-separated address is opened with a non-blocking socket and sent the opening
 * authentication request, then a reply is awaited, all within one shared deadline. The first entry
 * that replies ends the search with Answers. An entry that cannot be turned into a unix socket
 * address also ends it with Answers, without a probe. Otherwise, silence on any entry gives
 * Silent, and refusal everywhere gives Absent.
 */
#include "backends/linux/bus/bus_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
        // An escape needs two characters after the %: "a%20b" gives "a b", while a trailing "%2"
        // is kept as it is.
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
        // Pairs without "=" and keys other than path and abstract are skipped; the first usable
        // pair decides.
        if (equals == std::string_view::npos) continue;
        const std::string_view key = pair.substr(0, equals);
        if (key != "path" && key != "abstract") continue;
        const std::string name = Unescaped(pair.substr(equals + 1));
        sockaddr_un socket{};
        socket.sun_family = AF_UNIX;
        const std::size_t offset = key == "abstract" ? 1 : 0;  // an abstract name starts with a 0 byte
        // sun_path was zeroed, so the name stays zero-terminated and an abstract name keeps its
        // leading zero byte. A name that leaves no room for that gives nothing.
        if (name.empty() || name.size() + offset >= sizeof socket.sun_path) return std::nullopt;
        std::memcpy(socket.sun_path + offset, name.data(), name.size());
        return socket;
    }
    return std::nullopt;
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A passed deadline gives 0, so poll returns at once.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool Wait(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    pollfd watched{fd, events, 0};
    int ready = 0;
    // An interrupted poll is retried with the time that is left.
    do {
        ready = ::poll(&watched, 1, MillisecondsLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & events) != 0;
}

// The client's first bytes: a zero byte, then a request to authenticate as the user running us.
std::string AuthRequest() {
    // Each character of the decimal user id becomes its ASCII code in hex: uid 1000 gives
    // "31303030".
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
    // The length counts an abstract name's leading zero byte but no terminating zero for either
    // kind.
    const std::size_t name = abstract ? 1 + std::strlen(address.sun_path + 1) : std::strlen(address.sun_path);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name);
}

BusProbe ProbeSocket(const sockaddr_un& address, std::chrono::steady_clock::time_point deadline) {
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Fd() < 0) return BusProbe::Absent;
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), LengthOf(address)) != 0) {
        // A pending non-blocking connect is waited on until the socket is writable; one that is
        // not writable by the deadline counts as Silent.
        if (errno != EINPROGRESS && errno != EAGAIN) return BusProbe::Absent;
        if (!Wait(socket.Fd(), POLLOUT, deadline)) return BusProbe::Silent;
    }
    const std::string request = AuthRequest();
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a short or failed send counts as
    // Absent.
    if (::send(socket.Fd(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return BusProbe::Absent;
    if (!Wait(socket.Fd(), POLLIN, deadline)) return BusProbe::Silent;
    char answer[64];
    // Any reply byte means the bus answers; a closed connection or an error counts as Absent.
    return ::recv(socket.Fd(), answer, sizeof answer, 0) > 0 ? BusProbe::Answers : BusProbe::Absent;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string SessionBusAddress() {
    return Environment("DBUS_SESSION_BUS_ADDRESS");
}

std::string SystemBusAddress() {
    const std::string address = Environment("DBUS_SYSTEM_BUS_ADDRESS");
    // When the variable is unset, this falls back to a fixed system socket path.
    return address.empty() ? "unix:path=/var/run/dbus/system_bus_socket" : address;
}

// libdbus tries the entries in order and takes the first that connects.
BusProbe ProbeBus(const std::string& address, std::chrono::milliseconds within) {
    // One deadline covers all entries together, not each entry separately.
    const auto deadline = std::chrono::steady_clock::now() + within;
    BusProbe found = BusProbe::Absent;
    std::string_view entries = address;
    while (!entries.empty()) {
        const std::size_t semicolon = entries.find(';');
        const std::string_view entry = entries.substr(0, semicolon);
        entries = semicolon == std::string_view::npos ? std::string_view() : entries.substr(semicolon + 1);
        // Empty entries, as from ";;", are skipped.
        if (entry.empty()) continue;
        const auto socket = UnixSocketOf(entry);
        // Any entry that UnixSocketOf cannot turn into an address, other transports included,
        // counts as Answers without a probe.
        if (!socket) return BusProbe::Answers;
        const BusProbe probe = ProbeSocket(*socket, deadline);
        if (probe == BusProbe::Answers) return probe;
        // Silent outranks Absent: for "unix:path=/a;unix:path=/b" with /a silent and /b refusing,
        // the result is Silent.
        if (probe == BusProbe::Silent) found = probe;
    }
    return found;
}

}  // namespace qt
