#pragma once

#include <string>

namespace app {

// Path rules on UTF-8 text. "\" and ":" separate; as UTF-8 never uses the byte 0x5C inside a
// multi-byte character, a name such as "ソ" is never split.

// The folder part, keeping its trailing separator.
std::string ExtractFilePath(const std::string& path);
// Everything after the last separator.
std::string ExtractFileName(const std::string& path);
std::string IncludeTrailingBackslash(const std::string& path);
// Lower case for comparing paths: ASCII, Latin-1, Greek, Cyrillic and full-width Latin letters.
std::string LowerCase(const std::string& text);

}  // namespace app
