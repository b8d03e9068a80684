/*
 * Checks three helpers of the GNOME helper, each as a parameterised test with its cases listed in
 * INSTANTIATE_TEST_SUITE_P. They cover which extension UUID a Shell version gets, how a menu
 * caption is shown in the top bar, and how reported output scales become whole scales for the
 * marker.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "backends/linux/helper/gnome/shell_extension.h"
#include "backends/linux/helper/gnome/shell_marker.h"
#include "backends/linux/helper/gnome/top_bar_door.h"

namespace {

struct UuidCase {
    const char* shellVersion;
    const char* uuid;
};

class ExtensionUuidTest : public testing::TestWithParam<UuidCase> {};

// GNOME Shell 45 moved extensions to ES modules: the imports.* form serves only what came before.
TEST_P(ExtensionUuidTest, FormFollowsTheShellsMajorVersion) {
    EXPECT_EQ(qt::gnome::ExtensionUuid(QString::fromLatin1(GetParam().shellVersion)),
              QString::fromLatin1(GetParam().uuid));
}

// Versions below 45 get the legacy UUID; 45 and above, including 50.alpha and an empty version
// string, get the module form.
INSTANTIATE_TEST_SUITE_P(Versions, ExtensionUuidTest,
                         testing::Values(UuidCase{"43.9", "quillmark-legacy@quillmark.example.org"},
                                         UuidCase{"44.10", "quillmark-legacy@quillmark.example.org"},
                                         UuidCase{"45.0", "quillmark@quillmark.example.org"},
                                         UuidCase{"48.2", "quillmark@quillmark.example.org"},
                                         UuidCase{"50.alpha", "quillmark@quillmark.example.org"},
                                         UuidCase{"", "quillmark@quillmark.example.org"}));

struct CaptionCase {
    const char* caption;
    const char* shown;
};

class ShownCaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(ShownCaptionTest, AccessKeyMarkIsDropped) {
    EXPECT_EQ(qt::gnome::TopBarDoor::ShownCaption(QString::fromUtf8(GetParam().caption)),
              QString::fromUtf8(GetParam().shown));
}

// An & before a letter is removed, && becomes a single &, and a trailing & is kept.
INSTANTIATE_TEST_SUITE_P(Captions, ShownCaptionTest,
                         testing::Values(CaptionCase{"設定画面を開く(&S)", "設定画面を開く(S)"},
                                         CaptionCase{"&Exit", "Exit"}, CaptionCase{"A && B", "A & B"},
                                         CaptionCase{"ends with &", "ends with &"}, CaptionCase{"", ""}));

struct ScalesCase {
    const char* reported;
    std::vector<int> scales;
};

class OutputScalesTest : public testing::TestWithParam<ScalesCase> {};

// The marker is painted at a whole scale from 1 to 4; what a helper reports outside that counts as 1.
TEST_P(OutputScalesTest, ScalesAreWholeAndBounded) {
    qt::gnome::MarkerChannel channel;
    channel.SetOutputScales(QString::fromLatin1(GetParam().reported));
    for (std::size_t i = 0; i < GetParam().scales.size(); ++i)
        EXPECT_EQ(channel.ScaleOf(i), GetParam().scales[i]) << i;
    // An index past the reported list also gives scale 1.
    EXPECT_EQ(channel.ScaleOf(GetParam().scales.size() + 3), 1);
}

// Fractions round up to the next whole number, so 1.25 and 1.5 give 2. Zero, negatives, 5 and text
// that is not a finite number each give 1, and an empty report gives 1 for index 0.
INSTANTIATE_TEST_SUITE_P(Reports, OutputScalesTest,
                         testing::Values(ScalesCase{"1;2", {1, 2}}, ScalesCase{"1.25;1.5;3", {2, 2, 3}},
                                         ScalesCase{"0;-2;5;x;nan;inf", {1, 1, 1, 1, 1, 1}},
                                         ScalesCase{"", {1}}));

}  // namespace
