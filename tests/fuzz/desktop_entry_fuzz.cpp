// libFuzzer target for the reading of desktop entries (the autostart entry found at start-up, which
// the user or another program may have written) and for the entry the program writes.
//
// Input: an entry's text; the same bytes also serve as a program path to write an entry for.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop_entry.h"

namespace {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "desktop_entry_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)platform::EntryProgram(bytes);
    // Any path, once written into an entry, is the program that entry starts.
    Require(platform::EntryProgram(platform::AutostartEntryText("クイルマーク", bytes)) == bytes,
            "the written entry starts the program it was written for");
    return 0;
}
