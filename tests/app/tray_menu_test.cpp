/*
 * Checks the tray icon and its menu through the fake toolkit. It covers the captions and check
 * marks built from the stored settings, the file writes each toggle makes, and which tray events
 * open the settings dialog, the About box or the pop-up menu. MenuAsShown and ChooseMenuItem go
 * through the same tray events a user would send. kit records the last pop-up, where it opened and
 * the calls made on each form. The caption functions are also tested on their own with the
 * Japanese texts.
 */
#include <gtest/gtest.h>

#include "app/menu_captions.h"
#include "fake/fake_program.h"

namespace {

using fake::ProgramTest;

// Sends a right-button release to the icon and returns the items of the pop-up the fake last
// recorded, with captions and checks as shown.
std::vector<fake::MenuSnapshotItem> MenuAsShown(fake::FakeToolkit& kit) {
    mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp);
    return kit.lastPopupItems;
}

TEST_F(ProgramTest, MenuWithoutSettingsFileShowsTheDesignedItems) {
    Start();
    const auto items = MenuAsShown(kit);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"スタートアップに登録(&I)", false},
        {"設定画面を開く(&S)", false},
        {"-", false},
        {"マウス移動停止後30秒で位置を表示する(&T)", true},
        {"F2キーを押すと位置を表示する(&K)", true},
        {"移動距離を測る(&M)", false},
        {"-", false},
        {"終了(&E)", false},
        {"-", false},
        {"バージョン情報(&V)", false},
    };
    // The menu has ten items in this order, separators included, and by default only the
    // idle-flash and key-flash items are checked.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].caption, expected[i].first);
        EXPECT_EQ(items[i].checked, expected[i].second);
    }
    EXPECT_TRUE(kit.trayIconShown);
    EXPECT_EQ(mainForm->TrayIcon.Tip(), "クイルマーク");
    EXPECT_EQ(mainForm->TrayIcon.Id(), 1);
    // Opening the menu writes nothing.
    EXPECT_FALSE(DataFolderExists());
}

TEST(MenuCaptions, FollowTheStoredTimeAndKeyAsTheyStand) {
    const i18n::Texts ja("ja");
    EXPECT_EQ(app::IdleFlashCaption(ja, 30), "マウス移動停止後30秒で位置を表示する(&T)");
    EXPECT_EQ(app::IdleFlashCaption(ja, 600), "マウス移動停止後10分で位置を表示する(&T)");
    EXPECT_EQ(app::IdleFlashCaption(ja, 0), "マウス移動停止後で位置を表示する(&T)");
    // The stored seconds are split into minutes and seconds: 125 gives 2 and 5, 600 gives 10 with
    // no seconds part, and 0 gives neither part.
    EXPECT_EQ(app::IdleFlashCaption(ja, 125), "マウス移動停止後2分5秒で位置を表示する(&T)");
    // With -90 the caption shows -1 and -30, as integer division and remainder toward zero give
    // them.
    EXPECT_EQ(app::IdleFlashCaption(ja, -90), "マウス移動停止後-1分-30秒で位置を表示する(&T)");
    // A stored key number n is shown as F(n+1) with no range check: 11 is F12, 20 is F21 and -1 is
    // F0.
    EXPECT_EQ(app::KeyFlashCaption(ja, 11), "F12キーを押すと位置を表示する(&K)");
    EXPECT_EQ(app::KeyFlashCaption(ja, 20), "F21キーを押すと位置を表示する(&K)");
    EXPECT_EQ(app::KeyFlashCaption(ja, -1), "F0キーを押すと位置を表示する(&K)");
}

TEST_F(ProgramTest, MenuFollowsStoredValuesWithoutClamping) {
    // Time=600 and Key=20 are outside the usual range, yet the captions show them as stored.
    WriteSettings(
        "[TimeTenmetu]\r\nTime=600\r\nEnable=0\r\n[KeyTenmetu]\r\nKey=20\r\n[UseMoveLength]\r\nEnable=1\r\n");
    Start();
    EXPECT_EQ(mainForm->MenuIdleFlash.Caption(), "マウス移動停止後10分で位置を表示する(&T)");
    EXPECT_FALSE(mainForm->MenuIdleFlash.Checked());
    EXPECT_EQ(mainForm->MenuKeyFlash.Caption(), "F21キーを押すと位置を表示する(&K)");
    EXPECT_TRUE(mainForm->MenuKeyFlash.Checked());
    EXPECT_TRUE(mainForm->MenuMeasureDistance.Checked());
}

TEST_F(ProgramTest, EachToggleFlipsCheckMarkAndLiveSettingAndWritesOneKey) {
    Start();
    ChooseMenuItem(mainForm->MenuIdleFlash);
    EXPECT_FALSE(mainForm->MenuIdleFlash.Checked());
    EXPECT_FALSE(markerForm->IdleFlashOn);
    // The folder was missing: it is made, and the file holds only the one key.
    EXPECT_EQ(ReadSettings(), "[TimeTenmetu]\r\nEnable=0\r\n");
    ChooseMenuItem(mainForm->MenuIdleFlash);
    EXPECT_TRUE(mainForm->MenuIdleFlash.Checked());
    EXPECT_TRUE(markerForm->IdleFlashOn);
    EXPECT_EQ(mainForm->MenuIdleFlash.Caption(), "マウス移動停止後30秒で位置を表示する(&T)");

    ChooseMenuItem(mainForm->MenuKeyFlash);
    EXPECT_FALSE(markerForm->KeyFlashOn);
    EXPECT_FALSE(mainForm->MenuKeyFlash.Checked());
    // The second write adds its section after a blank line and sets the first key back to 1, so
    // the file holds only the keys written so far.
    EXPECT_EQ(ReadSettings(), "[TimeTenmetu]\r\nEnable=1\r\n\r\n[KeyTenmetu]\r\nEnable=0\r\n");
    EXPECT_TRUE(kit.boxes.empty());
}

TEST_F(ProgramTest, RefusedToggleWriteKeepsTheSwitchInMemoryOnly) {
    WriteSettings("[KeyTenmetu]\r\nEnable=1\r\n");
    MakeSettingsReadOnly();
    Start();
    ChooseMenuItem(mainForm->MenuKeyFlash);
    // The toggle still flips the check and the live value, while the read-only file stays as it
    // was and no error box appears.
    EXPECT_FALSE(mainForm->MenuKeyFlash.Checked());
    EXPECT_FALSE(markerForm->KeyFlashOn);
    EXPECT_EQ(ReadSettings(), "[KeyTenmetu]\r\nEnable=1\r\n");
    EXPECT_TRUE(kit.boxes.empty());
}

TEST_F(ProgramTest, LeftClickShowsTheDialogOnceAndLeavesAShownOneAlone) {
    Start();
    // A tray event other than a left release does not open the dialog.
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::Other); });
    EXPECT_FALSE(settingsDialog->Visible());
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::LeftUp); });
    EXPECT_TRUE(settingsDialog->Visible());
    EXPECT_EQ(kit.Heard(settingsDialog, "Foreground"), 1);
    // A double click brings a second button-up: the dialog is shown once and not brought forward.
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::Other); });
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::LeftUp); });
    EXPECT_EQ(kit.Heard(settingsDialog, "Foreground"), 1);
    EXPECT_EQ(kit.Heard(settingsDialog, "Front"), 0);
    // The menu item brings a shown dialog to the front.
    ChooseMenuItem(mainForm->MenuSettings);
    EXPECT_EQ(kit.Heard(settingsDialog, "Front"), 1);
}

TEST_F(ProgramTest, RightClickOpensTheMenuAtThePointerAlsoWithDialogsOpen) {
    Start();
    ChooseMenuItem(mainForm->MenuSettings);
    ChooseMenuItem(mainForm->MenuAbout);
    EXPECT_TRUE(settingsDialog->Visible());
    EXPECT_TRUE(aboutBox->Visible());
    system.cursor = {-300, 700};
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp); });
    // The menu opens at the pointer position read at the right release, negative coordinates
    // included.
    EXPECT_EQ(kit.lastPopupAt, (forms::Point{-300, 700}));
    EXPECT_EQ(kit.Heard(mainForm, "Foreground"), 3);
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::Other); });
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::Other); });
    // Later events that are not right releases do not bring the main form forward again.
    EXPECT_EQ(kit.Heard(mainForm, "Foreground"), 3);
}

TEST_F(ProgramTest, EndDropsUnsavedDialogEditsWithoutAQuestion) {
    Start();
    ChooseMenuItem(mainForm->MenuSettings);
    Do([] { settingsDialog->TrackBarIdleTime.UserScrolled(100); });
    ChooseMenuItem(mainForm->MenuEnd);
    EXPECT_TRUE(App().Terminated());
    // Ending with an edited, unsaved dialog asks nothing and writes nothing, so the data folder is
    // still missing.
    EXPECT_TRUE(kit.boxes.empty());
    program.reset();
    EXPECT_FALSE(kit.trayIconShown);
    EXPECT_FALSE(DataFolderExists());
}

// The icon is added in MainForm's creation, and MarkerForm's creation dispatches pending messages, so the
// user can click the icon before the settings dialog and the About box exist. Such clicks, and the
// menu they would open, are dropped, not kept for later.
TEST_F(ProgramTest, TrayClicksBeforeAllFormsExistAreIgnored) {
    // Index 9 is the last of the ten items, so a menu opened by the early right click would open
    // the About box.
    kit.choosePopupItem = [] { return 9; };  // バージョン情報(&V)
    // Posted events wait in the fake's queue and run while Start dispatches messages, before the
    // dialogs exist.
    kit.Post([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::LeftUp); });
    kit.Post([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp); });
    Start();
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_FALSE(aboutBox->Visible());
    // No pop-up was ever recorded.
    EXPECT_FALSE(kit.lastPopupAt.has_value());
    // Running on shows that the dropped clicks are not replayed later.
    RunFor(1000);
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_FALSE(aboutBox->Visible());

    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::LeftUp); });
    EXPECT_TRUE(settingsDialog->Visible());
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp); });
    // After start-up the same right click opens the menu, and the chosen item 9 opens the About
    // box.
    EXPECT_TRUE(aboutBox->Visible());
}

}  // namespace
