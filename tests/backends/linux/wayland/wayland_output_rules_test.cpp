// The layer-shell marker's rules: which output a rectangle of the global logical space goes to, its
// margins there, and the buffer pixels of a logical length at a scale.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backends/linux/wayland/output_rules.h"

namespace {

using forms::Point;
using forms::Rect;
using qt::wayland::BufferLength;
using qt::wayland::OutputNearest;
using qt::wayland::OutputPlacement;
using qt::wayland::PlaceOnOutput;

// Two outputs side by side, the second at scale 1.5 (1280 logical pixels wide), and a third below
// the first with a gap between them.
const std::vector<Rect> kOutputs = {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}, {0, 1200, 800, 600}};

struct PlacementCase {
    Rect surface;
    std::optional<OutputPlacement> expected;
};

TEST(WaylandOutputRules, SurfaceGoesToTheOutputOfItsCornerWithMarginsFromThatOutput) {
    const PlacementCase cases[] = {
        {{110, 110, 50, 50}, OutputPlacement{0, {110, 110}}},
        // Flipped near the first output's right edge: it stays on the first output.
        {{1860, 1020, 50, 50}, OutputPlacement{0, {1860, 1020}}},
        // Unflipped at the edge: it reaches 10 pixels past it, still from the first output.
        {{1880, 500, 50, 50}, OutputPlacement{0, {1880, 500}}},
        {{1930, 10, 50, 50}, OutputPlacement{1, {10, 10}}},
        {{3150, 670, 50, 50}, OutputPlacement{1, {1230, 670}}},
        {{10, 1210, 60, 60}, OutputPlacement{2, {10, 10}}},
        // Left of every output: the nearest one, with a negative margin.
        {{-40, 300, 50, 50}, OutputPlacement{0, {-40, 300}}},
        // In the gap below the first output: nearer to it than to the third.
        {{100, 1100, 50, 50}, OutputPlacement{0, {100, 1100}}},
        {{100, 1180, 50, 50}, OutputPlacement{2, {100, -20}}},
        // Below the second output, far right: the second is nearest.
        {{3000, 900, 50, 50}, OutputPlacement{1, {1080, 900}}},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(PlaceOnOutput(kOutputs, c.surface), c.expected)
            << "surface at " << c.surface.left << "," << c.surface.top;
    }
}

TEST(WaylandOutputRules, NoOutputsNoPlace) {
    EXPECT_EQ(PlaceOnOutput({}, {0, 0, 50, 50}), std::nullopt);
    EXPECT_EQ(OutputNearest({}, {0, 0}), std::nullopt);
}

TEST(WaylandOutputRules, PointOnASharedEdgeBelongsToTheOutputThatHoldsIt) {
    EXPECT_EQ(OutputNearest(kOutputs, {1919, 0}), 0u);
    EXPECT_EQ(OutputNearest(kOutputs, {1920, 0}), 1u);
    // Equally near two outputs: the earlier one.
    EXPECT_EQ(OutputNearest({{0, 0, 100, 100}, {200, 0, 100, 100}}, {149, 50}), 0u);
    EXPECT_EQ(OutputNearest({{0, 0, 100, 100}, {200, 0, 100, 100}}, {150, 50}), 1u);
}

struct LengthCase {
    int logical;
    std::uint32_t scale120;
    int pixels;
};

TEST(WaylandOutputRules, BufferLengthRoundsHalfAwayFromZero) {
    const LengthCase cases[] = {
        {50, 120, 50},   {50, 240, 100}, {50, 180, 75}, {51, 180, 77},  // 76.5 rounds up
        {53, 180, 80},                                                  // 79.5 rounds up
        {50, 150, 63},                                                  // 62.5 at 1.25
        {100, 210, 175}, {1, 180, 2},    {0, 180, 1},                   // never below one pixel
        {57, 144, 68},                                                  // 68.4 at 1.2
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(BufferLength(c.logical, c.scale120), c.pixels)
            << c.logical << " at " << c.scale120 << "/120";
    }
}

}  // namespace
