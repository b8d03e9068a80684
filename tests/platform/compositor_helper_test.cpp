// What a helper inside the compositor sends and is sent: key names and the outputs' text.
#include "platform/compositor_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Key;

TEST(CompositorHelper, KeyNamesInTableOrderAndBack) {
    platform::KeySet keys;
    EXPECT_EQ(platform::KeyNames(keys), "");
    keys.Add(Key::Escape);
    keys.Add(Key::F12);
    keys.Add(Key::F2);
    EXPECT_EQ(platform::KeyNames(keys), "F2 F12 Escape");
    EXPECT_EQ(platform::KeyOfCode(platform::kHelperKeyNames, std::string_view("F10")), Key::F10);
    EXPECT_FALSE(platform::KeyOfCode(platform::kHelperKeyNames, std::string_view("F13")).has_value());
    EXPECT_FALSE(platform::KeyOfCode(platform::kHelperKeyNames, std::string_view("f2")).has_value());
}

struct OutputsCase {
    const char* text;
    std::vector<forms::Rect> rects;
};

TEST(CompositorHelper, OutputRectsKeepOnlyWellFormedParts) {
    const OutputsCase cases[] = {
        {"", {}},
        {"0 0 1280 800", {{0, 0, 1280, 800}}},
        {"0 0 1280 800;1280 -200 640 480", {{0, 0, 1280, 800}, {1280, -200, 640, 480}}},
        {"0 0 0 800;1 2 3", {}},                           // no size, three numbers
        {"0 0 10 10 5;x 0 1 1;;4 4 2 2", {{4, 4, 2, 2}}},  // five numbers, a word, nothing
        {"0  0 10 10; 0 0 10 10", {}},                     // two spaces, a leading space
        {"0 0 99999999999 10", {}},                        // out of range
        // far edges beyond the range of an int
        {"2147483000 0 1000 10;0 2147483647 1 1;2147482647 -2147483648 1000 10",
         {{2147482647, -2147483648, 1000, 10}}},
    };
    for (const OutputsCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseOutputRects(c.text), c.rects);
    }
}

}  // namespace
