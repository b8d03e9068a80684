#include "i18n/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "app/menu_captions.h"
#include "i18n/texts.h"

namespace {

using i18n::TextId;

// The "{name}" placeholders of a text, sorted.
std::vector<std::string> PlaceholdersOf(const std::string& text) {
    std::vector<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        names.push_back(text.substr(open + 1, close - open - 1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The letters after a single "&" ("&&" is a literal ampersand), lower-cased.
std::vector<char> AccessKeysOf(const std::string& caption) {
    std::vector<char> keys;
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&')
            keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1]))));
        ++i;
    }
    return keys;
}

TEST(Catalogue, EveryLanguageHasEveryTextWithTheSamePlaceholders) {
    ASSERT_STREQ(i18n::kLanguageTables[0].tag, "en");
    for (const i18n::LanguageTable& table : i18n::kLanguageTables) {
        for (int id = 0; id < i18n::kTextCount; ++id) {
            const char* text = table.texts[id];
            ASSERT_NE(text, nullptr) << table.tag << " lacks text " << id;
            EXPECT_STRNE(text, "") << table.tag << " text " << id;
            EXPECT_EQ(PlaceholdersOf(text), PlaceholdersOf(i18n::kLanguageTables[0].texts[id]))
                << table.tag << ": " << text;
        }
    }
}

TEST(Catalogue, MenusHaveOneAccessKeyPerItemAndNoneTwice) {
    // The tray menu shows one of the two start-up captions at a time; the question shows yes and no.
    const std::vector<std::vector<TextId>> menus = {
        {TextId::MenuAddToStartup, TextId::MenuSettings, TextId::MenuIdleFlash, TextId::MenuKeyFlash,
         TextId::MenuMeasureDistance, TextId::MenuExit, TextId::MenuAbout},
        {TextId::MenuRemoveFromStartup, TextId::MenuSettings, TextId::MenuIdleFlash, TextId::MenuKeyFlash,
         TextId::MenuMeasureDistance, TextId::MenuExit, TextId::MenuAbout},
        {TextId::AnswerYes, TextId::AnswerNo},
    };
    for (const i18n::LanguageTable& table : i18n::kLanguageTables) {
        const i18n::Texts texts(table);
        for (const auto& menu : menus) {
            std::set<char> seen;
            for (const TextId id : menu) {
                const std::vector<char> keys = AccessKeysOf(texts.Get(id));
                ASSERT_EQ(keys.size(), 1u) << table.tag << ": " << texts.Get(id);
                EXPECT_TRUE(seen.insert(keys[0]).second) << table.tag << ": key " << keys[0] << " twice";
            }
        }
    }
}

TEST(Catalogue, AMissingTextShowsInEnglishAndAnUnknownLanguageIsEnglish) {
    std::vector<const char*> partial(i18n::kTextCount, nullptr);
    partial[static_cast<int>(TextId::ButtonCancel)] = "Abbrechen";
    const i18n::LanguageTable german{"de", partial.data()};
    const i18n::Texts texts(german);
    EXPECT_EQ(texts.Get(TextId::ButtonCancel), "Abbrechen");
    EXPECT_EQ(texts.Get(TextId::ButtonOK), "OK");
    EXPECT_EQ(texts.Get(TextId::MenuExit), "E&xit");
    EXPECT_EQ(texts.Duration(90), "1 minute 30 seconds");

    EXPECT_EQ(i18n::Texts("xx").Tag(), "en");
    EXPECT_EQ(i18n::Texts("ja").Get(TextId::ButtonCancel), "キャンセル");
}

TEST(Catalogue, PlaceholdersAreFilledByName) {
    EXPECT_EQ(i18n::FillPlaceholders("{a} and {b}", {{"b", "2"}, {"a", "1"}}), "1 and 2");
    EXPECT_EQ(i18n::FillPlaceholders("{a}{a}", {{"a", "x"}}), "xx");
    EXPECT_EQ(i18n::FillPlaceholders("{unknown} {a", {{"a", "x"}}), "{unknown} {a");
    EXPECT_EQ(i18n::FillPlaceholders("", {}), "");
}

TEST(MenuCaptions, EnglishFollowsTheStoredTimeAndKeyAsTheyStand) {
    const i18n::Texts en("en");
    const struct {
        int seconds;
        const char* caption;
    } idleCases[] = {
        {30, "Show the pointer af&ter the mouse rests for 30 seconds"},
        {1, "Show the pointer af&ter the mouse rests for 1 second"},
        {60, "Show the pointer af&ter the mouse rests for 1 minute"},
        {61, "Show the pointer af&ter the mouse rests for 1 minute 1 second"},
        {125, "Show the pointer af&ter the mouse rests for 2 minutes 5 seconds"},
        {600, "Show the pointer af&ter the mouse rests for 10 minutes"},
        {0, "Show the pointer af&ter the mouse rests for "},
        {-90, "Show the pointer af&ter the mouse rests for -1 minutes -30 seconds"},
    };
    for (const auto& c : idleCases) EXPECT_EQ(app::IdleFlashCaption(en, c.seconds), c.caption) << c.seconds;
    EXPECT_EQ(app::KeyFlashCaption(en, 1), "Show the pointer with the F2 &key");
    EXPECT_EQ(app::KeyFlashCaption(en, 11), "Show the pointer with the F12 &key");
    EXPECT_EQ(app::KeyFlashCaption(en, -1), "Show the pointer with the F0 &key");
}

}  // namespace
