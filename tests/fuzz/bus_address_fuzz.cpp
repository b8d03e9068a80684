// libFuzzer target for the reading of a message bus address (DBUS_SESSION_BUS_ADDRESS and the like,
// from the environment) into the Unix sockets the bus probe looks at.
//
// Input: the address.

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "backends/linux/bus/bus_probe.h"

namespace {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "bus_address_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    std::size_t entries = 1;
    for (const char c : address) entries += c == ';';
    const auto sockets = qt::BusSocketsOf(address);
    Require(sockets.size() <= entries, "at most one socket per entry");
    for (const auto& socket : sockets) {
        if (!socket) continue;
        Require(socket->sun_family == AF_UNIX, "a Unix socket");
        // A name always ends inside the address, so that its length can be measured.
        Require(std::memchr(socket->sun_path + 1, '\0', sizeof socket->sun_path - 1) != nullptr,
                "the socket's name is terminated");
    }
    return 0;
}
