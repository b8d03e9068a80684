#include "settings/profile.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// The text is edited line by line rather than parsed into a tree and saved again, so that every line
// the program does not write keeps its bytes and its own line ending.
//
// Choices where the Windows rules leave room:
// - A replaced entry keeps the key name as the file spells it (as Wine does) and is written as
//   "key=value"; the blanks and the line ending it had are not kept.
// - When a section or a key occurs more than once, only the first occurrence is read and written, so
//   a key that only a later duplicate section holds is not seen (as Wine does).
// - A new entry goes after the last entry of its section, or right after the header when the section
//   has none; comments and blank lines after the last entry stay after it.
// - A new section goes at the end of the text, after one blank line unless the text is empty or
//   already ends with a blank line.
// - A last line without a line ending gets CR LF only when something is written after it.
// - A UTF-8 byte-order mark at the start (editors add one) is not part of the first line: it is read
//   past and written back unchanged.

namespace settings {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view LeadingMark(std::string_view text) {
    return text.starts_with(kUtf8Mark) ? kUtf8Mark : std::string_view();
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// An entry that would not read back as written, and would change the lines around it, is refused.
void RequireWritable(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreak(section)) throw std::invalid_argument("line break in a section name");
    if (HasLineBreak(key)) throw std::invalid_argument("line break in a key");
    if (key.find('=') != std::string_view::npos) throw std::invalid_argument("\"=\" in a key");
    if (HasLineBreak(value)) throw std::invalid_argument("line break in a value");
}

// The blanks Wine skips around names and values: C white space, plus ^Z (the DOS end-of-file mark).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes outside ASCII are compared as they are: the text is never decoded.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

struct Line {
    std::string_view content;  // without the line ending
    std::string_view ending;   // "\r\n", "\n", or empty for a last line without one
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const std::size_t contentEnd = (newline > 0 && text[newline - 1] == '\r') ? newline - 1 : newline;
        lines.push_back({text.substr(0, contentEnd), text.substr(contentEnd, newline + 1 - contentEnd)});
        text.remove_prefix(newline + 1);
    }
    return lines;
}

bool IsBlankLine(const Line& line) {
    return Trim(line.content).empty();
}

// The name of the section a header line opens: the text between "[" and the last "]". A line that
// starts with "[" but has no "]" is not a header (Wine reads it as an ordinary line).
std::optional<std::string_view> SectionName(std::string_view content) {
    content = TrimLeft(content);
    if (content.empty() || content.front() != '[') return std::nullopt;
    const std::size_t close = content.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(content.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// An entry line is "key=value"; comment lines and lines without "=" are kept but are not entries.
std::optional<Entry> ParseEntry(std::string_view content) {
    content = TrimLeft(content);
    if (content.empty() || content.front() == ';') return std::nullopt;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{Trim(content.substr(0, equals)), Trim(content.substr(equals + 1))};
}

// The lines of one section: the header at `header`, its body up to (not including) `end`.
struct SectionSpan {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view name) {
    std::optional<SectionSpan> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto sectionName = SectionName(lines[i].content);
        if (!sectionName) continue;
        if (found) {
            found->end = i;
            return found;
        }
        if (EqualsIgnoringCase(*sectionName, name)) found = SectionSpan{i, lines.size()};
    }
    return found;
}

std::optional<std::size_t> FindEntry(const std::vector<Line>& lines, SectionSpan section,
                                     std::string_view key) {
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        const auto entry = ParseEntry(lines[i].content);
        if (entry && EqualsIgnoringCase(entry->key, key)) return i;
    }
    return std::nullopt;
}

// Where a new entry of the section goes: after its last entry, else after its header.
std::size_t InsertionPoint(const std::vector<Line>& lines, SectionSpan section) {
    std::size_t after = section.header;
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (ParseEntry(lines[i].content)) after = i;
    }
    return after + 1;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string EntryLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 1 + kCrLf.size());
    line.append(key).append("=").append(value).append(kCrLf);
    return line;
}

void AppendLine(std::string& out, const Line& line) {
    out.append(line.content).append(line.ending);
}

// Lines before `at` as they were (a last one without an ending gets CR LF), then `newLines`, then the
// lines from `at + replaced` on as they were.
std::string Splice(const std::vector<Line>& lines, std::size_t at, std::size_t replaced,
                   std::string_view newLines) {
    std::string out;
    for (std::size_t i = 0; i < at; ++i) {
        AppendLine(out, lines[i]);
        if (lines[i].ending.empty()) out.append(kCrLf);
    }
    out.append(newLines);
    for (std::size_t i = at + replaced; i < lines.size(); ++i) AppendLine(out, lines[i]);
    return out;
}

std::string AppendSection(const std::vector<Line>& lines, std::string_view section,
                          std::string_view entryLine) {
    std::string newLines;
    if (!lines.empty() && !IsBlankLine(lines.back())) newLines.append(kCrLf);
    newLines.append("[").append(section).append("]").append(kCrLf).append(entryLine);
    return Splice(lines, lines.size(), 0, newLines);
}

std::optional<std::uint32_t> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

// One or more hex digits and nothing else, the value within 32 bits.
std::optional<std::uint32_t> ParseHexDigits(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const auto digit = HexDigitValue(c);
        if (!digit) return std::nullopt;
        value = value * 16 + *digit;
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// One or more decimal digits and nothing else; the magnitude is capped just above 2^31, which is
// enough to tell every out-of-range value.
std::optional<std::int64_t> ParseDecimalDigits(std::string_view digits) {
    constexpr std::int64_t kCap = std::int64_t{1} << 31;
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > kCap) value = kCap + 1;
    }
    return value;
}

// The digits after a hex prefix, when the value has one.
std::optional<std::string_view> AfterHexPrefix(std::string_view value) {
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (value.starts_with(prefix)) return value.substr(prefix.size());
    }
    return std::nullopt;
}

std::optional<int> ParseHex(std::string_view digits, bool negative) {
    const auto pattern = ParseHexDigits(digits);
    if (!pattern) return std::nullopt;
    // The 32-bit pattern is read as signed; negating in unsigned arithmetic wraps 0x80000000 to itself.
    return static_cast<int>(negative ? 0u - *pattern : *pattern);
}

std::optional<int> ParseDecimal(std::string_view digits, bool negative) {
    const auto magnitude = ParseDecimalDigits(digits);
    if (!magnitude) return std::nullopt;
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::string WriteWithoutMark(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
    const std::vector<Line> lines = SplitLines(text);
    const auto span = FindSection(lines, section);
    if (!span) return AppendSection(lines, section, EntryLine(key, value));
    if (const auto at = FindEntry(lines, *span, key)) {
        const std::string_view storedKey = ParseEntry(lines[*at].content)->key;
        return Splice(lines, *at, 1, EntryLine(storedKey, value));
    }
    return Splice(lines, InsertionPoint(lines, *span), 0, EntryLine(key, value));
}

}  // namespace

std::optional<std::string> ReadProfileString(std::string_view text, std::string_view section,
                                             std::string_view key) {
    text.remove_prefix(LeadingMark(text).size());
    const std::vector<Line> lines = SplitLines(text);
    const auto span = FindSection(lines, Trim(section));
    if (!span) return std::nullopt;
    const auto at = FindEntry(lines, *span, Trim(key));
    if (!at) return std::nullopt;
    return std::string(Unquote(ParseEntry(lines[*at].content)->value));
}

std::string WriteProfileString(std::string_view text, std::string_view section, std::string_view key,
                               std::string_view value) {
    RequireWritable(section, key, value);
    const std::string_view mark = LeadingMark(text);
    text.remove_prefix(mark.size());
    return std::string(mark) + WriteWithoutMark(text, Trim(section), Trim(key), value);
}

int ParseProfileInteger(std::optional<std::string_view> value, int defaultValue) {
    if (!value) return defaultValue;
    std::string_view rest = *value;
    while (rest.starts_with(' ')) rest.remove_prefix(1);
    const bool negative = rest.starts_with('-');
    if (negative || rest.starts_with('+')) rest.remove_prefix(1);
    const auto digits = AfterHexPrefix(rest);
    const auto parsed = digits ? ParseHex(*digits, negative) : ParseDecimal(rest, negative);
    return parsed.value_or(defaultValue);
}

std::string FormatProfileInteger(int value) {
    return std::to_string(value);
}

}  // namespace settings
