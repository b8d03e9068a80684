#include "settings/ini_file.h"

#include <optional>
#include <utility>

#include "settings/held_file_retry.h"
#include "settings/profile.h"

namespace settings {

IniFile::IniFile(platform::Platform& system, std::string path) : system_(system), path_(std::move(path)) {}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) {
    const std::optional<std::string> text = system_.ReadFileBytes(path_);
    if (!text) return defaultValue;
    const std::optional<std::string> value = ReadProfileString(*text, section, key);
    return ParseProfileInteger(value ? std::optional<std::string_view>(*value) : std::nullopt, defaultValue);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key) {
    const std::optional<std::string> text = system_.ReadFileBytes(path_);
    if (!text) return {};
    return ReadProfileString(*text, section, key).value_or("");
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    const std::string formatted = FormatProfileInteger(value);
    // Read and replace are tried again together, so that a retry never writes over a newer file.
    RetryWhileHeld(system_, [&] {
        const std::optional<std::string> text = system_.ReadFileBytes(path_);
        // A file that exists but cannot be read must not be replaced by one holding only this entry;
        // another program may hold it without read sharing for a moment.
        if (!text && system_.FileExists(path_)) throw platform::FileBusyError("cannot read " + path_);
        system_.ReplaceFileContents(path_, WriteProfileString(text.value_or(""), section, key, formatted));
    });
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteInteger(section, key, value ? 1 : 0);
}

}  // namespace settings
