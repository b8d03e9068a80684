#include "platform/kwin_settings.h"

#include <array>
#include <cctype>
#include <charconv>

namespace platform {

namespace {

constexpr std::string_view kGroup = "[Xwayland]";
constexpr std::string_view kKey = "XwaylandEavesdrops";
// In the enum's order, which is also the numbers a value may be written as.
constexpr std::array<std::string_view, 4> kValueNames = {"none", "modifiers", "combinations", "all"};

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

// The group's own lines, also when the whole group is marked immutable ("[Xwayland][$i]").
bool OpensTheGroup(std::string_view header) {
    return header == kGroup || (header.starts_with(kGroup) && header.substr(kGroup.size()).starts_with("[$"));
}

// The key plain or with flags ("XwaylandEavesdrops[$i]"); a translated entry ("[de]") is not read.
bool IsTheKey(std::string_view name) {
    if (!name.starts_with(kKey)) return false;
    const std::string_view rest = name.substr(kKey.size());
    return rest.empty() || rest.starts_with("[$");
}

// KWin takes a name it knows, else a number, else its default, None.
XwaylandEavesdrops ValueOf(std::string_view text) {
    for (std::size_t i = 0; i < kValueNames.size(); ++i) {
        if (SameLetters(text, kValueNames[i])) return static_cast<XwaylandEavesdrops>(i);
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size() && number < kValueNames.size())
        return static_cast<XwaylandEavesdrops>(number);
    return XwaylandEavesdrops::None;
}

}  // namespace

std::optional<XwaylandEavesdrops> ReadXwaylandEavesdrops(std::string_view kwinrc) {
    std::optional<XwaylandEavesdrops> setting;
    bool inGroup = false;
    while (!kwinrc.empty()) {
        const std::size_t end = kwinrc.find('\n');
        const std::string_view line = Trimmed(kwinrc.substr(0, end));
        kwinrc.remove_prefix(end == std::string_view::npos ? kwinrc.size() : end + 1);
        if (line.starts_with('[')) {
            inGroup = OpensTheGroup(line);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || line.starts_with('#') || equals == std::string_view::npos) continue;
        if (IsTheKey(Trimmed(line.substr(0, equals)))) setting = ValueOf(Trimmed(line.substr(equals + 1)));
    }
    return setting;
}

}  // namespace platform
