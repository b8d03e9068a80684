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

TEST(CompositorHelper, NearestOutputHoldsThePointOrLiesClosest) {
    const std::vector<forms::Rect> outputs = {
        {0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {-1280, 0, 1280, 1024}};
    struct Case {
        forms::Point point;
        forms::Rect nearest;
    };
    const Case cases[] = {
        {{100, 100}, outputs[0]},     // on the first
        {{1920, 0}, outputs[1]},      // the right one's first pixel
        {{1919, 1079}, outputs[0]},   // the first one's last pixel
        {{-1, 5}, outputs[2]},        // on the left one
        {{2500, 1050}, outputs[1]},   // below the right output only
        {{1925, 1100}, outputs[0]},   // below both: nearer the first one's corner
        {{5000, -3000}, outputs[1]},  // far away
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::NearestOutput(outputs, c.point), c.nearest) << c.point.x << "," << c.point.y;
    }
}

// Places a helper may report at the ends of the int range: the gaps are wider than an int.
TEST(CompositorHelper, NearestOutputAtTheEndsOfTheRange) {
    const std::vector<forms::Rect> outputs = {{-2147483647 - 1, 0, 10, 10}, {0, 0, 100, 100}};
    EXPECT_EQ(platform::NearestOutput(outputs, {2000000000, 5}), outputs[1]);
    EXPECT_EQ(platform::NearestOutput(outputs, {-2147483647 - 1, 2147483647}), outputs[0]);
}

}  // namespace
