#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// A language tag in one spelling: "ja_JP.UTF-8@euro", "ja-JP" and "JA_jp" all become "ja-jp".
std::string NormalizeTag(std::string_view tag);

// The catalogue language to show for the user's preferences, best first: the first preference that a
// catalogue language matches, exactly or by a table of its language alone ("pt-BR" for
// "pt_BR.UTF-8", "ja" for "ja-JP"; never "pt_BR" for "pt_PT"); English when none does. Available tags
// are the catalogue's, English among them.
std::string ChooseLanguage(const std::vector<std::string>& preferences,
                           const std::vector<std::string>& available);

// The preferences a POSIX system states, in gettext's order: the locale of messages is the first set
// of LC_ALL, LC_MESSAGES and LANG; in the C locale (or none) nothing is preferred, else the list in
// LANGUAGE (colon-separated) comes before that locale.
std::vector<std::string> PosixLanguagePreferences(const std::function<const char*(const char*)>& environment);

// The preferences of the user: the override of Settei.ini first (empty: none), then the system's.
std::vector<std::string> WithOverride(const std::string& override, std::vector<std::string> system);

}  // namespace i18n
