#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_program.h"

namespace {

// Desktops as the window system lays them out: the primary monitor holds (0, 0).
const forms::Rect kPrimary{0, 0, 1920, 1080};
const forms::Rect kRight{1920, 0, 1920, 1080};
const forms::Rect kLeftLower{-1280, 200, 1280, 1024};
const forms::Rect kAboveNarrow{0, -1024, 1280, 1024};
const forms::Rect kBelowOffset{320, 1080, 1280, 1024};
const forms::Rect kRightSmall{1920, 0, 1280, 720};

struct Case {
    std::string what;
    std::vector<forms::Rect> monitors;
    forms::Point pointer;
    forms::Point marker;
};

class MonitorsTest : public fake::ProgramTest {
  protected:
    std::uint32_t pollTick = 1000;

    void StartWith(const std::string& settings) {
        system.now = pollTick;
        WriteSettings(settings);
        Start();
    }
    // The pointer comes to rest at a point: one poll sees the move, the next finds it still.
    void RestAt(forms::Point at) {
        system.cursor = {at.x + 1, at.y + 1};
        PollAt(pollTick += 100);
        system.cursor = at;
        PollAt(pollTick += 100);
        PollAt(pollTick += 100);
    }
};

TEST_F(MonitorsTest, FlashingMarkerFlipsOnlyAtTheEdgesOfThePointersMonitor) {
    const Case cases[] = {
        {"one monitor, middle", {kPrimary}, {100, 100}, {110, 110}},
        {"one monitor, corner", {kPrimary}, {1900, 1060}, {1860, 1020}},
        {"one monitor, not past the edge", {kPrimary}, {1870, 1030}, {1880, 1040}},
        {"right monitor, left half", {kPrimary, kRight}, {2500, 300}, {2510, 310}},
        {"right monitor, its corner", {kPrimary, kRight}, {3830, 1070}, {3790, 1030}},
        {"shared edge, last primary column", {kPrimary, kRight}, {1919, 500}, {1879, 510}},
        {"shared edge, first right column", {kPrimary, kRight}, {1920, 500}, {1930, 510}},
        {"left and lower, negative x", {kPrimary, kLeftLower}, {-500, 300}, {-490, 310}},
        {"left and lower, its bottom right", {kPrimary, kLeftLower}, {-20, 1200}, {-60, 1160}},
        {"left and lower, below the primary's bottom", {kPrimary, kLeftLower}, {-600, 1100}, {-590, 1110}},
        // the primary's edges would leave the marker right of the narrow monitor, on none at all
        {"above, narrower, at its right", {kPrimary, kAboveNarrow}, {1275, -500}, {1235, -490}},
        {"above, its bottom meets the primary", {kPrimary, kAboveNarrow}, {600, -1}, {610, -41}},
        // here too: right of the lower monitor and below the primary
        {"below, offset, its corner", {kPrimary, kBelowOffset}, {1590, 2090}, {1550, 2050}},
        // and here: below the smaller monitor and right of the primary
        {"right and smaller, its bottom", {kPrimary, kRightSmall}, {3190, 715}, {3150, 675}},
        {"three monitors, left one", {kPrimary, kLeftLower, kRight}, {-40, 700}, {-80, 710}},
        {"three monitors, primary", {kPrimary, kLeftLower, kRight}, {1900, 700}, {1860, 710}},
        {"three monitors, right one", {kPrimary, kLeftLower, kRight}, {3000, 1050}, {3010, 1010}},
    };
    StartWith("[TimeTenmetu]\r\nTime=0\r\n");
    for (const Case& c : cases) {
        system.monitors = c.monitors;
        RestAt(c.pointer);
        ASSERT_TRUE(markerForm->Flashing()) << c.what;
        EXPECT_EQ(markerForm->Bounds(), (forms::Rect{c.marker.x, c.marker.y, 50, 50})) << c.what;
    }
}

TEST_F(MonitorsTest, DistanceCircleFollowsTheSameRule) {
    StartWith("[UseMoveLength]\r\nEnable=1\r\n");
    system.monitors = {kPrimary, kAboveNarrow, kRight};
    const struct {
        forms::Point pointer;
        bool flipX, flipY;
    } cases[] = {
        {{3000, 300}, false, false},  // right monitor: room to the right
        {{1275, -500}, true, false},  // right edge of the narrow monitor above
        {{1900, 1075}, true, true},   // the primary's corner
        {{3835, 1075}, true, true},   // the right monitor's corner
    };
    for (const auto& c : cases) {
        RestAt(c.pointer);
        const int side = markerForm->LblDistance.Width() + 50;
        const int left = c.flipX ? c.pointer.x - side + 10 : c.pointer.x + 10;
        const int top = c.flipY ? c.pointer.y - side + 10 : c.pointer.y + 10;
        EXPECT_EQ(markerForm->Bounds(), (forms::Rect{left, top, side, side}))
            << c.pointer.x << "," << c.pointer.y;
    }
}

}  // namespace
