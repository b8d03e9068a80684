#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "platform/platform.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

// The settings writer of the kill test: the program's own settings writes, in a tight loop, each
// entry of Settei.ini alternating between two values that differ in length, so that a torn or
// truncated write cannot pass for a whole one. Every finished write is logged as "<round> <entry>".
namespace killtest {

struct LoopEntry {
    const char* section;
    const char* key;
    int first;   // written by the set-up and by every odd round
    int second;  // written by every even round
};

inline constexpr LoopEntry kLoopEntries[] = {
    {settings::kSectionTime, settings::kKeyEnable, 1, 0},
    {settings::kSectionTime, settings::kKeyTime, 30, 600},
    {settings::kSectionKey, settings::kKeyEnable, 1, 0},
    {settings::kSectionKey, settings::kKeyKey, 1, 11},
    {settings::kSectionLength, settings::kKeyOn, 2, 10},
    {settings::kSectionLength, settings::kKeyOff, 3, -7},
    {settings::kSectionUseLength, settings::kKeyEnable, 0, 1},
};

// Writes every entry with its first value into a file that does not exist yet.
inline void WriteFirstValues(platform::Platform& system, const std::string& path) {
    settings::IniFile file(system, path);
    for (const LoopEntry& entry : kLoopEntries) file.WriteInteger(entry.section, entry.key, entry.first);
}

// Runs until the process is killed. A refused write is reported and the loop goes on.
[[noreturn]] inline void WriteForever(platform::Platform& system, const std::string& path) {
    settings::IniFile file(system, path);
    for (unsigned round = 0;; ++round) {
        for (unsigned index = 0; index < std::size(kLoopEntries); ++index) {
            const LoopEntry& entry = kLoopEntries[index];
            try {
                file.WriteInteger(entry.section, entry.key, round % 2 == 0 ? entry.second : entry.first);
                std::printf("%u %u\n", round, index);
            } catch (const std::exception& error) {
                std::printf("refused %u %u %s\n", round, index, error.what());
            }
            std::fflush(stdout);
        }
    }
}

// "init PATH" writes the first values; "loop PATH" writes until killed.
inline int WriterMain(platform::Platform& system, const std::string& mode, const std::string& path) {
    if (mode == "init") {
        WriteFirstValues(system, path);
        return 0;
    }
    if (mode == "loop") WriteForever(system, path);
    std::fprintf(stderr, "usage: settings_writer init|loop PATH\n");
    return 2;
}

}  // namespace killtest
