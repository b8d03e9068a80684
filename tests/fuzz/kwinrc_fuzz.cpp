// libFuzzer target for the reading of KWin's settings file (kwinrc): the setting that says which keys
// reach the X11 programs.
//
// Input: the file's text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/kwin_settings.h"

namespace {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "kwinrc_fuzz: %s\n", what);
    std::abort();
}

bool IsKnown(platform::XwaylandEavesdrops setting) {
    switch (setting) {
        case platform::XwaylandEavesdrops::None:
        case platform::XwaylandEavesdrops::Modifiers:
        case platform::XwaylandEavesdrops::Combinations:
        case platform::XwaylandEavesdrops::All:
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto setting = platform::ReadXwaylandEavesdrops(text);
    if (setting) Require(IsKnown(*setting), "the value read is one of the four");
    // Whatever comes before, a group of its own that sets the value last decides.
    const std::string appended = std::string(text) + "\n[Xwayland]\nXwaylandEavesdrops=All\n";
    Require(platform::ReadXwaylandEavesdrops(appended) == platform::XwaylandEavesdrops::All,
            "the last line that sets the value counts");
    // Another group's line changes nothing.
    const std::string other = std::string(text) + "\n[Xwayland-Other]\nXwaylandEavesdrops=All\n";
    Require(platform::ReadXwaylandEavesdrops(other) == setting, "another group is not read");
    return 0;
}
