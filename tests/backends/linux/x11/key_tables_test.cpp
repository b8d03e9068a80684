// Each backend's key table, with every one of the program's keys run through it both ways.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>

#include "backends/linux/x11/key_syms.h"
#include "backends/win32/services/key_table.h"

namespace {

using platform::Key;

struct Expected {
    Key key;
    unsigned long keySym;  // by the X headers' names
    int virtualKey;        // the Windows values of VK_F1..VK_F12, VK_ESCAPE
};

// Every key the program reads, in an order unlike the enum's, so that nothing hangs on that order.
constexpr Expected kEveryKey[] = {
    {Key::Escape, XK_Escape, 0x1B}, {Key::F12, XK_F12, 0x7B}, {Key::F1, XK_F1, 0x70},
    {Key::F7, XK_F7, 0x76},         {Key::F2, XK_F2, 0x71},   {Key::F11, XK_F11, 0x7A},
    {Key::F3, XK_F3, 0x72},         {Key::F10, XK_F10, 0x79}, {Key::F4, XK_F4, 0x73},
    {Key::F9, XK_F9, 0x78},         {Key::F5, XK_F5, 0x74},   {Key::F8, XK_F8, 0x77},
    {Key::F6, XK_F6, 0x75},
};

// The enum's last value, Escape, closes the list: a key added after it must reach this test.
static_assert(static_cast<int>(Key::Escape) + 1 == std::size(kEveryKey));

template <typename Code, std::size_t N, typename CodeOfExpected>
void RunEveryKey(const platform::KeyCodeTable<Code, N>& table, CodeOfExpected codeOf) {
    EXPECT_EQ(N, std::size(kEveryKey)) << "one row per key";
    std::set<std::size_t> rows;
    for (const Expected& expected : kEveryKey) {
        SCOPED_TRACE(static_cast<int>(expected.key));
        const Code code = codeOf(expected);
        EXPECT_EQ(platform::CodeOfKey(table, expected.key), code);
        EXPECT_EQ(platform::KeyOfCode(table, code), expected.key);
        const auto row = platform::RowOfKey(table, expected.key);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(table[*row].key, expected.key);
        rows.insert(*row);
    }
    EXPECT_EQ(rows.size(), std::size(kEveryKey)) << "each key has a row of its own";
}

TEST(KeyTables, TheXKeySymbolOfEveryKeyAndBack) {
    RunEveryKey(qt::kKeySyms, [](const Expected& e) { return e.keySym; });
    EXPECT_FALSE(platform::KeyOfCode(qt::kKeySyms, static_cast<unsigned long>(XK_F13)).has_value());
    EXPECT_FALSE(platform::KeyOfCode(qt::kKeySyms, static_cast<unsigned long>(XK_a)).has_value());
}

TEST(KeyTables, TheVirtualKeyOfEveryKeyAndBack) {
    RunEveryKey(win32::kVirtualKeys, [](const Expected& e) { return e.virtualKey; });
    EXPECT_FALSE(platform::KeyOfCode(win32::kVirtualKeys, 0x7C).has_value());  // F13
    EXPECT_FALSE(platform::KeyOfCode(win32::kVirtualKeys, 0x41).has_value());  // A
}

}  // namespace
