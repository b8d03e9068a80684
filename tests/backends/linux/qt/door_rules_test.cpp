/*
 * Checks which tray route the Linux edition takes for each pair of available hosts, and how menu
 * captions become DBusMenu labels.
 */
#include "backends/linux/qt/door_rules.h"

#include <gtest/gtest.h>

namespace {

struct DoorCase {
    bool watcher;
    bool xembed;
    qt::Door door;
};

class ChooseDoorTest : public testing::TestWithParam<DoorCase> {};

// watcher and xembed say which hosts exist, and the expected door is the only one taken.
TEST_P(ChooseDoorTest, OneDoorForEachPairOfHosts) {
    EXPECT_EQ(qt::ChooseDoor(GetParam().watcher, GetParam().xembed), GetParam().door);
}

// A panel with both (XFCE's, LXQt's) gets the item only: never an XEmbed icon beside it.
INSTANTIATE_TEST_SUITE_P(Hosts, ChooseDoorTest,
                         testing::Values(DoorCase{true, true, qt::Door::StatusNotifierHost},
                                         DoorCase{true, false, qt::Door::StatusNotifierHost},
                                         DoorCase{false, true, qt::Door::XEmbedTray},
                                         DoorCase{false, false, qt::Door::None}));

struct LabelCase {
    const char* caption;
    const char* label;
};

class DBusMenuLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(DBusMenuLabelTest, AccessKeysInDBusMenuForm) {
    EXPECT_EQ(qt::DBusMenuLabel(GetParam().caption), GetParam().label);
}

// An & before a character becomes _, && becomes &, a literal _ is doubled, and a trailing & stays,
// so &&&X gives &_X.
INSTANTIATE_TEST_SUITE_P(Captions, DBusMenuLabelTest,
                         testing::Values(LabelCase{"終了(&E)", "終了(_E)"}, LabelCase{"A && B", "A & B"},
                                         LabelCase{"snake_case", "snake__case"}, LabelCase{"&&&X", "&_X"},
                                         LabelCase{"end&", "end&"}, LabelCase{"", ""}));

}  // namespace
