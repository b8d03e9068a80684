#pragma once

#include <chrono>
#include <string>

namespace qt {

// The addresses of the session bus (empty when there is none) and of the system bus, as libdbus finds
// them in the environment.
std::string SessionBusAddress();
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

}  // namespace qt
