#pragma once

#include <string>
#include <vector>

namespace platform {

// The argument the autostart entry passes, so that the program knows the desktop started it at logon
// and nobody is there to read a box. Entries written without it still start the program.
inline constexpr const char* kAutostartArgument = "--autostart";

// A name in one language: the locale as desktop entries write it ("ja", "pt_BR"), and the text.
struct LocalizedName {
    std::string locale;
    std::string text;
};

// The XDG autostart entry that starts the program at logon, in the Desktop Entry format. `name` is
// the Name shown where no translation fits the desktop's language; each translation is a Name[locale]
// key, which the desktop shows in that language. TryExec names the program too, so that once it is
// removed the desktop skips the entry.
std::string AutostartEntryText(const std::string& name, const std::string& program,
                               const std::vector<LocalizedName>& translations = {});

// The program an entry starts: the first argument of its Exec key, unquoted. Empty when the file is
// no application entry, has no Exec, or is marked Hidden (a deleted entry, per the autostart rules).
std::string EntryProgram(const std::string& entryText);

// One argument of an Exec key, quoted so that any path survives, then escaped as a string value.
std::string ExecArgument(const std::string& argument);

}  // namespace platform
