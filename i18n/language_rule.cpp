#include "i18n/language_rule.h"

#include <cctype>

namespace i18n {

namespace {

std::string_view PrimarySubtag(std::string_view normalized) {
    return normalized.substr(0, normalized.find('-'));
}

bool IsCLocale(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find('.'));
    return name.empty() || name == "C" || name == "POSIX";
}

}  // namespace

std::string NormalizeTag(std::string_view tag) {
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::string normalized;
    for (const char c : tag) {
        if (c == ' ' || c == '\t') continue;
        normalized += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return normalized;
}

// As gettext looks: the tag itself, then its language alone; never another region's table.
std::string ChooseLanguage(const std::vector<std::string>& preferences,
                           const std::vector<std::string>& available) {
    for (const std::string& preference : preferences) {
        const std::string wanted = NormalizeTag(preference);
        if (wanted.empty()) continue;
        for (const std::string_view candidate : {std::string_view(wanted), PrimarySubtag(wanted)}) {
            for (const std::string& tag : available) {
                if (NormalizeTag(tag) == candidate) return tag;
            }
        }
    }
    return "en";
}

std::vector<std::string> PosixLanguagePreferences(
    const std::function<const char*(const char*)>& environment) {
    const auto value = [&environment](const char* name) {
        const char* set = environment(name);
        return std::string(set ? set : "");
    };
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = value(name);
        if (!locale.empty()) break;
    }
    if (IsCLocale(locale)) return {};
    std::vector<std::string> preferences;
    const std::string list = value("LANGUAGE");
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) preferences.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    preferences.push_back(locale);
    return preferences;
}

std::vector<std::string> WithOverride(const std::string& override, std::vector<std::string> system) {
    if (!override.empty()) system.insert(system.begin(), override);
    return system;
}

}  // namespace i18n
