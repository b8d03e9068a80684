// KWin's Legacy X11 App Support setting, read from kwinrc texts as KWin writes and reads them.
#include "platform/kwin_settings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::XwaylandEavesdrops;

struct KwinrcCase {
    const char* text;
    std::optional<XwaylandEavesdrops> setting;
};

TEST(KWinSettings, XwaylandEavesdropsReadAsKWinReadsIt) {
    const KwinrcCase cases[] = {
        {"", std::nullopt},
        {"[Xwayland]\nScale=1\n", std::nullopt},
        // As System Settings writes it, among KWin's own groups.
        {"[Desktops]\nNumber=1\n\n[Tiling][d3b3]\npadding=4\n\n[Xwayland]\nScale=1\nXwaylandEavesdrops=All\n",
         XwaylandEavesdrops::All},
        {"[Xwayland]\nXwaylandEavesdrops=None\n", XwaylandEavesdrops::None},
        {"[Xwayland]\nXwaylandEavesdrops=Modifiers\n", XwaylandEavesdrops::Modifiers},
        {"[Xwayland]\nXwaylandEavesdrops=Combinations", XwaylandEavesdrops::Combinations},
        // Any letter case, blanks around the parts, Windows line ends, the value's number.
        {"[Xwayland]\r\n  XwaylandEavesdrops = all \r\n", XwaylandEavesdrops::All},
        {"[Xwayland]\nXwaylandEavesdrops=modifiers\n", XwaylandEavesdrops::Modifiers},
        {"[Xwayland]\nXwaylandEavesdrops=3\n", XwaylandEavesdrops::All},
        {"[Xwayland]\nXwaylandEavesdrops=2\n", XwaylandEavesdrops::Combinations},
        // A value KWin does not know is its default.
        {"[Xwayland]\nXwaylandEavesdrops=Everything\n", XwaylandEavesdrops::None},
        {"[Xwayland]\nXwaylandEavesdrops=4\n", XwaylandEavesdrops::None},
        {"[Xwayland]\nXwaylandEavesdrops=\n", XwaylandEavesdrops::None},
        // The last line that sets it counts, in a group that comes twice too.
        {"[Xwayland]\nXwaylandEavesdrops=All\nXwaylandEavesdrops=None\n", XwaylandEavesdrops::None},
        {"[Xwayland]\nXwaylandEavesdrops=None\n[Windows]\nX=1\n[Xwayland]\nXwaylandEavesdrops=All\n",
         XwaylandEavesdrops::All},
        // Immutable entries and groups count; a translated entry is not the setting.
        {"[Xwayland]\nXwaylandEavesdrops[$i]=All\n", XwaylandEavesdrops::All},
        {"[Xwayland][$i]\nXwaylandEavesdrops=All\n", XwaylandEavesdrops::All},
        {"[Xwayland]\nXwaylandEavesdrops[de]=All\n", std::nullopt},
        // Only that key in that group: other groups, a longer key, a comment, a line with no "=".
        {"[Windows]\nXwaylandEavesdrops=All\n", std::nullopt},
        {"XwaylandEavesdrops=All\n[Xwayland]\n", std::nullopt},
        {"[Xwayland][Sub]\nXwaylandEavesdrops=All\n", std::nullopt},
        {"[xwayland]\nXwaylandEavesdrops=All\n", std::nullopt},
        {"[Xwayland]\nXwaylandEavesdropsMouse=true\n", std::nullopt},
        {"[Xwayland]\n# XwaylandEavesdrops=All\n", std::nullopt},
        {"[Xwayland]\nXwaylandEavesdrops All\n", std::nullopt},
    };
    for (const KwinrcCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ReadXwaylandEavesdrops(c.text), c.setting);
    }
}

TEST(KWinSettings, OnlyAllGivesTheKeysToXwaylandOnEveryKWin) {
    EXPECT_FALSE(platform::KeysReachXwayland(XwaylandEavesdrops::None));
    EXPECT_FALSE(platform::KeysReachXwayland(XwaylandEavesdrops::Modifiers));
    EXPECT_FALSE(platform::KeysReachXwayland(XwaylandEavesdrops::Combinations));
    EXPECT_TRUE(platform::KeysReachXwayland(XwaylandEavesdrops::All));
}

}  // namespace
