#include "settings/ini_file.h"

#include <optional>
#include <utility>

#include "settings/profile.h"

namespace settings {

IniFile::IniFile(platform::Platform& system, std::string path) : system_(system), path_(std::move(path)) {}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) {
    const std::optional<std::string> text = system_.ReadFileBytes(path_);
    if (!text) return defaultValue;
    const std::optional<std::string> value = ReadProfileString(*text, section, key);
    return ParseProfileInteger(value ? std::optional<std::string_view>(*value) : std::nullopt, defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    std::optional<std::string> text = system_.ReadFileBytes(path_);
    // A file that exists but cannot be read must not be replaced by one holding only this entry.
    if (!text && system_.FileExists(path_)) throw platform::FileError("cannot read " + path_);
    system_.ReplaceFileContents(
        path_, WriteProfileString(text.value_or(""), section, key, FormatProfileInteger(value)));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteInteger(section, key, value ? 1 : 0);
}

}  // namespace settings
