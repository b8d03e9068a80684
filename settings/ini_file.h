#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace settings {

// One profile file on disk. Each read and each write works on the file afresh; nothing is cached.
class IniFile {
  public:
    IniFile(platform::Platform& system, std::string path);

    int ReadInteger(std::string_view section, std::string_view key, int defaultValue);
    // The value as written; empty without one.
    std::string ReadString(std::string_view section, std::string_view key);
    // Any integer but 0 is on; the default reads as 1 or 0.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue);

    // A file that another program holds is tried again for up to a second. Throw platform::FileError
    // when the system refuses the write, and std::invalid_argument for a section or key that would
    // break the file's lines; the file then keeps its old content.
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

  private:
    platform::Platform& system_;
    std::string path_;
};

}  // namespace settings
