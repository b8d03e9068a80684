#include "i18n/language_rule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "i18n/texts.h"

namespace {

std::string ChosenFor(const std::vector<std::string>& preferences) {
    return i18n::ChooseLanguage(preferences, i18n::CatalogueLanguages());
}

TEST(LanguageRule, LinuxFollowsLanguageThenLcAllLcMessagesLangAndTheOverride) {
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::string override;
        std::string chosen;
    } cases[] = {
        {"Japanese locale", {{"LANG", "ja_JP.UTF-8"}}, "", "ja"},
        {"English locale", {{"LANG", "en_US.UTF-8"}}, "", "en"},
        {"a language the catalogue lacks", {{"LANG", "de_DE.UTF-8"}}, "", "en"},
        {"nothing set", {}, "", "en"},
        {"C locale", {{"LANG", "C"}}, "", "en"},
        {"LANGUAGE is ignored in the C locale", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "ja"}}, "", "en"},
        {"LANGUAGE before the locale", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}}, "", "ja"},
        {"LANGUAGE's first match", {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "fr:en_GB:ja"}}, "", "en"},
        {"LANGUAGE without a match", {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "fr:de"}}, "", "ja"},
        {"LC_ALL over LANG", {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, "", "en"},
        {"LC_MESSAGES over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.eucJP"}}, "", "ja"},
        {"LC_ALL over LC_MESSAGES", {{"LC_MESSAGES", "en_US"}, {"LC_ALL", "ja_JP@modifier"}}, "", "ja"},
        {"empty LC_ALL is unset", {{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, "", "ja"},
        {"override English", {{"LANG", "ja_JP.UTF-8"}}, "en", "en"},
        {"override Japanese", {{"LANG", "en_US.UTF-8"}}, "ja", "ja"},
        {"override in another spelling", {{"LANG", "en_US.UTF-8"}}, " JA_jp ", "ja"},
        {"override the catalogue lacks", {{"LANG", "ja_JP.UTF-8"}}, "fr", "ja"},
        {"override in the C locale", {{"LANG", "C"}}, "ja", "ja"},
    };
    for (const auto& c : cases) {
        const auto environment = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        const auto preferences = i18n::WithOverride(c.override, i18n::PosixLanguagePreferences(environment));
        EXPECT_EQ(ChosenFor(preferences), c.chosen) << c.name;
    }
}

TEST(LanguageRule, WindowsFollowsTheInterfaceLanguageAndTheOverride) {
    // What the Windows platform reports: the locale name of GetUserDefaultUILanguage, or nothing.
    const struct {
        std::vector<std::string> system;
        std::string override;
        std::string chosen;
    } cases[] = {
        {{"ja-JP"}, "", "ja"},     {{"en-US"}, "", "en"},      {{"en-GB"}, "", "en"},
        {{"de-DE"}, "", "en"},     {{"zh-Hant-TW"}, "", "en"}, {{}, "", "en"},
        {{"ja-JP"}, "en", "en"},   {{"en-US"}, "ja", "ja"},    {{"de-DE"}, "ja", "ja"},
        {{"ja-JP"}, "auto", "ja"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChosenFor(i18n::WithOverride(c.override, c.system)), c.chosen)
            << (c.system.empty() ? "-" : c.system[0]) << " override " << c.override;
    }
}

TEST(LanguageRule, ACatalogueLanguageMatchesExactlyElseByLanguageAlone) {
    const std::vector<std::string> available = {"en", "ja", "pt", "pt_BR"};
    EXPECT_EQ(i18n::ChooseLanguage({"pt_BR.UTF-8"}, available), "pt_BR");
    EXPECT_EQ(i18n::ChooseLanguage({"pt-PT"}, available), "pt");
    // Another region's table is not the language alone: gettext shows English there, and so do we.
    EXPECT_EQ(i18n::ChooseLanguage({"pt-PT"}, {"en", "pt_BR"}), "en");
    EXPECT_EQ(i18n::ChooseLanguage({"pt-PT", "ja"}, {"en", "ja", "pt_BR"}), "ja");
    EXPECT_EQ(i18n::ChooseLanguage({"pt"}, {"en", "pt_BR"}), "en");
    EXPECT_EQ(i18n::ChooseLanguage({"ja-JP"}, available), "ja");
    EXPECT_EQ(i18n::ChooseLanguage({"", "x", "ja"}, available), "ja");
    EXPECT_EQ(i18n::NormalizeTag("ja_JP.UTF-8@euro"), "ja-jp");
}

}  // namespace
