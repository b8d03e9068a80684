#pragma once

#include <sys/un.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

// The address libdbus connects to for the session bus: DBUS_SESSION_BUS_ADDRESS where it is set,
// else the socket a systemd user session keeps at $XDG_RUNTIME_DIR/bus (when it is a socket of the
// user's); empty when there is neither. `environment` reads a variable, null when unset.
std::string SessionBusAddress(const std::function<const char*(const char*)>& environment);
std::string SessionBusAddress();
// The same for the system bus, which always has a place.
std::string SystemBusAddress();

// How long start-up waits for the session bus to answer before keeping it from Qt.
inline constexpr std::chrono::milliseconds kBusAnswerAtStart{700};

enum class BusProbe {
    Answers,  // it answered, or its transport is not one looked at here
    Silent,   // something accepts the connection but gave no answer in time
    Absent,   // nothing listens there
};

// Whether a bus at the address answers within the time: connects without blocking and starts the
// authentication that every client starts with; any answer counts. A bus still starting, or a socket
// that accepts and never answers, is silent. Only Unix sockets are looked at; other transports count
// as answering. Blocks the calling thread for at most the time given.
BusProbe ProbeBus(const std::string& address, std::chrono::milliseconds within);

// Whether the bus answers within the time, for a bus that must be there: one that stays silent is
// asked again until the time is up (`waiting` runs once, when it first stays silent); one that is not
// there at all is not waited for.
bool BusAnswersWithin(const std::string& address, std::chrono::milliseconds limit,
                      const std::function<void()>& waiting);
// The entries of a bus address in order, empty ones left out: the socket address of each Unix socket
// ("unix:path=…" or "unix:abstract=…", %XX escapes undone), nothing for any other entry.
std::vector<std::optional<sockaddr_un>> BusSocketsOf(std::string_view address);

}  // namespace qt
