/*
 * Writes and reads autostart desktop entries. AutostartEntryText escapes every value and quotes
 * the program for Exec; EntryProgram reads an entry back and returns the first Exec argument of an
 * application entry that is not hidden. UnescapeValue and FirstArgument take off what StringValue
 * and ExecArgument put on: the path /a b/$x is written as "/a b/\\$x" and read back as /a b/$x.
 */
#include "platform/desktop_entry.h"

#include <sstream>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";

std::string_view Trim(std::string_view text) {
    // Carriage returns count as blank, so lines ending in CR LF read the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The escapes of a string value: \s \n \t \r and \\.
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char next = value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            // Any other escaped character is kept without its backslash: "\;" gives ";".
            default:
                out += next;
                break;
        }
    }
    return out;
}

std::string FirstArgument(const std::string& command) {
    std::string argument;
    std::size_t i = command.find_first_not_of(" \t");
    if (i == std::string::npos) return {};
    // A quoted argument runs to the closing quote, or to the end when none follows.
    if (command[i] == '"') {
        for (++i; i < command.size() && command[i] != '"'; ++i) {
            // A backslash inside quotes takes the next character as it stands.
            if (command[i] == '\\' && i + 1 < command.size()) ++i;
            argument += command[i];
        }
    } else {
        for (; i < command.size() && command[i] != ' ' && command[i] != '\t'; ++i) argument += command[i];
    }
    std::string unpercented;
    for (std::size_t k = 0; k < argument.size(); ++k) {
        unpercented += argument[k];
        // Only "%%" shrinks to "%"; other percent codes such as "%U" are kept.
        if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') ++k;
    }
    return unpercented;
}

// The escapes of a string value, for a key that holds a plain path.
std::string StringValue(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
                break;
        }
    }
    return escaped;
}

}  // namespace

std::string ExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        // These four characters keep their literal meaning inside double quotes only with a
        // backslash before them.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // StringValue then doubles every backslash added here, which UnescapeValue halves again on
    // reading.
    return StringValue(quoted);
}

std::string AutostartEntryText(const std::string& name, const std::string& program,
                               const std::vector<LocalizedName>& translations) {
    std::string text;
    text += kGroup;
    text += "\nType=Application\nName=" + StringValue(name);
    for (const LocalizedName& translation : translations)
        text += "\nName[" + translation.locale + "]=" + StringValue(translation.text);
    // TryExec holds the bare path, Exec the quoted one followed by the autostart argument.
    text += "\nTryExec=" + StringValue(program) + "\nExec=" + ExecArgument(program) + " " +
            kAutostartArgument + "\nIcon=quillmark\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return text;
}

std::string EntryProgram(const std::string& entryText) {
    std::istringstream lines(entryText);
    std::string line;
    bool inGroup = false;
    bool application = false;
    bool hidden = false;
    std::string exec;
    while (std::getline(lines, line)) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        if (trimmed.front() == '[') {
            // Only keys under the desktop entry group count; any other group header ends it.
            inGroup = trimmed == kGroup;
            continue;
        }
        const auto equals = trimmed.find('=');
        if (!inGroup || equals == std::string_view::npos) continue;
        const std::string_view key = Trim(trimmed.substr(0, equals));
        const std::string_view value = Trim(trimmed.substr(equals + 1));
        // A key given twice counts by its last value.
        if (key == "Type") application = value == "Application";
        if (key == "Hidden") hidden = value == "true";
        if (key == "Exec") exec = UnescapeValue(value);
    }
    // An empty result means the entry is not a usable application entry.
    if (!application || hidden) return {};
    return FirstArgument(exec);
}

}  // namespace platform
