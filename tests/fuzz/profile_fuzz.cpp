// libFuzzer target for the profile (INI) text functions.
//
// Input: file text, section, key and value separated by NUL bytes; the value takes the rest of the
// input. Parts that are missing get fixed names, so a plain .ini file is a useful input on its own.
// The first four bytes also give an integer for the format/parse round trip.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/profile.h"

namespace {

struct Input {
    std::string_view text;
    std::string_view section = "Options";
    std::string_view key = "Interval";
    std::string_view value = "30";
};

Input Split(std::string_view data) {
    Input input;
    for (std::string_view* part : {&input.text, &input.section, &input.key}) {
        const std::size_t end = data.find('\0');
        if (end == std::string_view::npos) {
            *part = data;
            return input;
        }
        *part = data.substr(0, end);
        data.remove_prefix(end + 1);
    }
    input.value = data;
    return input;
}

int IntegerFrom(std::string_view data) {
    std::uint32_t bits = 0;
    if (data.empty()) return 0;
    std::memcpy(&bits, data.data(), data.size() < sizeof bits ? data.size() : sizeof bits);
    return static_cast<int>(bits);
}

// The same blanks that the profile reader skips.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

bool IsPlainName(std::string_view s) {
    return !s.empty() && !IsBlank(s.front()) && !IsBlank(s.back()) && s.front() != ';' && s.front() != '[' &&
           !HasLineBreakOrNul(s);
}

bool IsQuoteWrapped(std::string_view s) {
    return s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
}

bool IsPlainValue(std::string_view s) {
    if (HasLineBreakOrNul(s) || IsQuoteWrapped(s)) return false;
    return s.empty() || (!IsBlank(s.front()) && !IsBlank(s.back()));
}

// Whether a written entry must read back exactly as written.
bool IsWriteable(const Input& in) {
    return IsPlainName(in.section) && in.section.find(']') == in.section.npos && IsPlainName(in.key) &&
           in.key.find('=') == in.key.npos && IsPlainValue(in.value);
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "profile_fuzz: %s\n", what);
    std::abort();
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != s.npos;
}

// Entries that the writer must refuse rather than write.
bool IsRejected(const Input& in) {
    return HasLineBreak(in.section) || HasLineBreak(in.key) || in.key.find('=') != in.key.npos ||
           HasLineBreak(in.value);
}

bool WriteIsRefused(const Input& in) {
    try {
        settings::WriteProfileString(in.text, in.section, in.key, in.value);
    } catch (const std::invalid_argument&) {
        return true;
    }
    return false;
}

void CheckWrite(const Input& in) {
    if (IsRejected(in)) {
        Require(WriteIsRefused(in), "a line break or a key with \"=\" is refused");
        return;
    }
    const auto before = settings::ReadProfileString(in.text, in.section, in.key);
    const std::string written = settings::WriteProfileString(in.text, in.section, in.key, in.value);
    if (!IsWriteable(in)) return;
    Require(settings::ReadProfileString(written, in.section, in.key) == in.value, "written value reads back");
    Require(settings::WriteProfileString(written, in.section, in.key, in.value) == written,
            "write is stable");
    // Adding an entry only inserts: nothing of the old text may go.
    if (!before) Require(written.size() > in.text.size(), "adding an entry keeps the old text");
}

// A UTF-8 mark in front of the text changes nothing that is read, and is kept in front when written.
void CheckUtf8Mark(const Input& in) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (in.text.starts_with(kMark)) return;
    const std::string marked = std::string(kMark) + std::string(in.text);
    Require(settings::ReadProfileString(marked, in.section, in.key) ==
                settings::ReadProfileString(in.text, in.section, in.key),
            "the mark hides nothing");
    if (IsRejected(in)) return;
    Require(settings::WriteProfileString(marked, in.section, in.key, in.value) ==
                std::string(kMark) + settings::WriteProfileString(in.text, in.section, in.key, in.value),
            "the mark is kept and nothing else changes");
}

void CheckIntegers(std::string_view data, const Input& in) {
    const int n = IntegerFrom(data);
    Require(settings::ParseProfileInteger(settings::FormatProfileInteger(n), n ^ 1) == n,
            "integer round trip");
    const int parsed = settings::ParseProfileInteger(in.value, 0);
    if (parsed == settings::ParseProfileInteger(in.value, 1)) {
        Require(settings::ParseProfileInteger(settings::FormatProfileInteger(parsed), ~parsed) == parsed,
                "parsed integer round trip");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Input input = Split(bytes);
    CheckWrite(input);
    CheckUtf8Mark(input);
    CheckIntegers(bytes, input);
    return 0;
}
