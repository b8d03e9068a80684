// What a helper inside the compositor sends and is sent: key names and the outputs' text.
#include "platform/compositor_helper.h"

#include <gtest/gtest.h>

#include <optional>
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
    std::optional<std::vector<forms::Rect>> rects;  // nullopt: the report is refused
};

// A report with a part that does not read is refused whole: half a layout would put the marker where
// no output is.
TEST(CompositorHelper, OutputRectsReadOnlyWhenEveryPartIsWellFormed) {
    const OutputsCase cases[] = {
        {"0 0 1280 800", std::vector<forms::Rect>{{0, 0, 1280, 800}}},
        {"0 0 1280 800;1280 -200 640 480",
         std::vector<forms::Rect>{{0, 0, 1280, 800}, {1280, -200, 640, 480}}},
        {"", std::nullopt},
        {"0 0 0 800", std::nullopt},                  // no size
        {"1 2 3", std::nullopt},                      // three numbers
        {"0 0 10 10 5", std::nullopt},                // five numbers
        {"4 4 2 2;x 0 1 1", std::nullopt},            // a word beside a good part
        {"4 4 2 2;;4 4 2 2", std::nullopt},           // an empty part
        {"0  0 10 10", std::nullopt},                 // two spaces
        {" 0 0 10 10", std::nullopt},                 // a leading space
        {"0 0 99999999999 10", std::nullopt},         // beyond int
        {"2147483000 0 1000 800", std::nullopt},      // its right edge would overflow int
        {"0 0 2147483647 2147483647", std::nullopt},  // near INT_MAX
        {"-1048576 0 1048576 10", std::vector<forms::Rect>{{-1048576, 0, 1048576, 10}}},  // at the limit
        {"1048000 0 1000 10", std::nullopt},  // its right edge beyond the limit
        {"0 -1048577 10 10", std::nullopt},   // beyond the limit
    };
    for (const OutputsCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseOutputRects(c.text), c.rects);
    }
}

TEST(CompositorHelper, ReportedPointOnlyWithinTheLimit) {
    EXPECT_EQ(platform::ReportedPoint(-5, 1048576), (forms::Point{-5, 1048576}));
    EXPECT_FALSE(platform::ReportedPoint(1048577, 0).has_value());
    EXPECT_FALSE(platform::ReportedPoint(0, -2147483648LL).has_value());
    EXPECT_FALSE(platform::ReportedPoint(2147483647, 2147483647).has_value());
}

using Greeting = platform::HelperCallers::Greeting;

struct CallerStep {
    const char* compositorOwner;  // nullptr: unchanged
    const char* caller;
    int helloVersion;  // 0: a call other than Hello
    bool accepted;     // the call is carried out (a Hello: Greeting::Accepted)
};

// A sequence of bus owners and calls, and whether each call is carried out.
TEST(CompositorHelper, CallsAcceptedOnlyFromTheGreetedCompositor) {
    constexpr int kSame = platform::kHelperInterfaceVersion;
    const CallerStep steps[] = {
        {nullptr, ":1.5", 0, false},                                  // no compositor on the bus yet
        {nullptr, ":1.5", kSame, false}, {":1.7", ":1.7", 0, false},  // the compositor before its Hello
        {nullptr, ":1.9", kSame, false},                              // another process says Hello
        {nullptr, ":1.9", 0, false},     {nullptr, ":1.7", kSame + 1, false},  // the compositor with another
                                                                               // version
        {nullptr, ":1.7", 0, false},     {nullptr, ":1.7", kSame, true},      {nullptr, ":1.7", 0, true},
        {nullptr, ":1.9", 0, false},   // anyone else still not
        {"", ":1.7", 0, false},        // the compositor left the bus
        {":1.12", ":1.7", 0, false},   // and came back on a new connection: the old one is no one
        {nullptr, ":1.12", 0, false},  // nor the new one before its Hello
        {nullptr, ":1.12", kSame, true}, {nullptr, ":1.12", 0, true},
    };
    platform::HelperCallers callers;
    int index = 0;
    for (const CallerStep& step : steps) {
        SCOPED_TRACE(index++);
        if (step.compositorOwner) callers.CompositorOwner(step.compositorOwner);
        if (step.helloVersion != 0) {
            const Greeting greeting = callers.Hello(step.caller, step.helloVersion);
            EXPECT_EQ(greeting == Greeting::Accepted, step.accepted);
            if (step.helloVersion != kSame && step.caller == std::string(":1.7")) {
                EXPECT_EQ(greeting, Greeting::VersionDiffers);
            }
        } else {
            EXPECT_EQ(callers.Accepts(step.caller), step.accepted);
        }
    }
}

}  // namespace
