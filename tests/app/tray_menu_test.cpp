#include <gtest/gtest.h>

#include "app/menu_captions.h"
#include "fake/fake_program.h"

namespace {

using fake::ProgramTest;

std::vector<fake::MenuSnapshotItem> MenuAsShown(fake::FakeToolkit& kit) {
    Form1->IconData.UserEvent(forms::TrayEvent::RightUp);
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
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].caption, expected[i].first);
        EXPECT_EQ(items[i].checked, expected[i].second);
    }
    EXPECT_TRUE(kit.trayIconShown);
    EXPECT_EQ(Form1->IconData.Tip(), "クイルマーク");
    EXPECT_EQ(Form1->IconData.Id(), 1);
    EXPECT_FALSE(DataFolderExists());
}

TEST(MenuCaptions, FollowTheStoredTimeAndKeyAsTheyStand) {
    EXPECT_EQ(app::TimeTenmetuCaption(30), "マウス移動停止後30秒で位置を表示する(&T)");
    EXPECT_EQ(app::TimeTenmetuCaption(600), "マウス移動停止後10分で位置を表示する(&T)");
    EXPECT_EQ(app::TimeTenmetuCaption(0), "マウス移動停止後で位置を表示する(&T)");
    EXPECT_EQ(app::TimeTenmetuCaption(125), "マウス移動停止後2分5秒で位置を表示する(&T)");
    EXPECT_EQ(app::TimeTenmetuCaption(-90), "マウス移動停止後-1分-30秒で位置を表示する(&T)");
    EXPECT_EQ(app::KeyTenmetuCaption(11), "F12キーを押すと位置を表示する(&K)");
    EXPECT_EQ(app::KeyTenmetuCaption(20), "F21キーを押すと位置を表示する(&K)");
    EXPECT_EQ(app::KeyTenmetuCaption(-1), "F0キーを押すと位置を表示する(&K)");
}

TEST_F(ProgramTest, MenuFollowsStoredValuesWithoutClamping) {
    WriteSettings(
        "[TimeTenmetu]\r\nTime=600\r\nEnable=0\r\n[KeyTenmetu]\r\nKey=20\r\n[UseMoveLength]\r\nEnable=1\r\n");
    Start();
    EXPECT_EQ(Form1->MenuTimeTenmetu.Caption(), "マウス移動停止後10分で位置を表示する(&T)");
    EXPECT_FALSE(Form1->MenuTimeTenmetu.Checked());
    EXPECT_EQ(Form1->MenuKeyTenmetu.Caption(), "F21キーを押すと位置を表示する(&K)");
    EXPECT_TRUE(Form1->MenuKeyTenmetu.Checked());
    EXPECT_TRUE(Form1->MenuMoveLength.Checked());
}

TEST_F(ProgramTest, EachToggleFlipsCheckMarkAndLiveSettingAndWritesOneKey) {
    Start();
    ChooseMenuItem(Form1->MenuTimeTenmetu);
    EXPECT_FALSE(Form1->MenuTimeTenmetu.Checked());
    EXPECT_FALSE(Form2->TimeTenmetuOn);
    // The folder was missing: it is made, and the file holds only the one key.
    EXPECT_EQ(ReadSettings(), "[TimeTenmetu]\r\nEnable=0\r\n");
    ChooseMenuItem(Form1->MenuTimeTenmetu);
    EXPECT_TRUE(Form1->MenuTimeTenmetu.Checked());
    EXPECT_TRUE(Form2->TimeTenmetuOn);
    EXPECT_EQ(Form1->MenuTimeTenmetu.Caption(), "マウス移動停止後30秒で位置を表示する(&T)");

    ChooseMenuItem(Form1->MenuKeyTenmetu);
    EXPECT_FALSE(Form2->KeyTenmetuOn);
    EXPECT_FALSE(Form1->MenuKeyTenmetu.Checked());
    EXPECT_EQ(ReadSettings(), "[TimeTenmetu]\r\nEnable=1\r\n\r\n[KeyTenmetu]\r\nEnable=0\r\n");
    EXPECT_TRUE(kit.boxes.empty());
}

TEST_F(ProgramTest, RefusedToggleWriteKeepsTheSwitchInMemoryOnly) {
    WriteSettings("[KeyTenmetu]\r\nEnable=1\r\n");
    MakeSettingsReadOnly();
    Start();
    ChooseMenuItem(Form1->MenuKeyTenmetu);
    EXPECT_FALSE(Form1->MenuKeyTenmetu.Checked());
    EXPECT_FALSE(Form2->KeyTenmetuOn);
    EXPECT_EQ(ReadSettings(), "[KeyTenmetu]\r\nEnable=1\r\n");
    EXPECT_TRUE(kit.boxes.empty());
}

TEST_F(ProgramTest, LeftClickShowsTheDialogOnceAndLeavesAShownOneAlone) {
    Start();
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::Other); });
    EXPECT_FALSE(Form4->Visible());
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::LeftUp); });
    EXPECT_TRUE(Form4->Visible());
    EXPECT_EQ(kit.Heard(Form4, "Foreground"), 1);
    // A double click brings a second button-up: the dialog is shown once and not brought forward.
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::Other); });
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::LeftUp); });
    EXPECT_EQ(kit.Heard(Form4, "Foreground"), 1);
    EXPECT_EQ(kit.Heard(Form4, "Front"), 0);
    // The menu item brings a shown dialog to the front.
    ChooseMenuItem(Form1->MenuSettei);
    EXPECT_EQ(kit.Heard(Form4, "Front"), 1);
}

TEST_F(ProgramTest, RightClickOpensTheMenuAtThePointerAlsoWithDialogsOpen) {
    Start();
    ChooseMenuItem(Form1->MenuSettei);
    ChooseMenuItem(Form1->MenuAbout);
    EXPECT_TRUE(Form4->Visible());
    EXPECT_TRUE(Form5->Visible());
    system.cursor = {-300, 700};
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::RightUp); });
    EXPECT_EQ(kit.lastPopupAt, (forms::Point{-300, 700}));
    EXPECT_EQ(kit.Heard(Form1, "Foreground"), 3);
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::Other); });
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::Other); });
    EXPECT_EQ(kit.Heard(Form1, "Foreground"), 3);
}

TEST_F(ProgramTest, EndDropsUnsavedDialogEditsWithoutAQuestion) {
    Start();
    ChooseMenuItem(Form1->MenuSettei);
    Do([] { Form4->TrackBar1.UserScrolled(100); });
    ChooseMenuItem(Form1->MenuEnd);
    EXPECT_TRUE(App().Terminated());
    EXPECT_TRUE(kit.boxes.empty());
    program.reset();
    EXPECT_FALSE(kit.trayIconShown);
    EXPECT_FALSE(DataFolderExists());
}

// The icon is added in TForm1's creation, and TForm2's creation dispatches pending messages, so the
// user can click the icon before the settings dialog and the About box exist. Such clicks, and the
// menu they would open, are dropped, not kept for later.
TEST_F(ProgramTest, TrayClicksBeforeAllFormsExistAreIgnored) {
    kit.choosePopupItem = [] { return 9; };  // バージョン情報(&V)
    kit.Post([] { Form1->IconData.UserEvent(forms::TrayEvent::LeftUp); });
    kit.Post([] { Form1->IconData.UserEvent(forms::TrayEvent::RightUp); });
    Start();
    EXPECT_FALSE(Form4->Visible());
    EXPECT_FALSE(Form5->Visible());
    EXPECT_FALSE(kit.lastPopupAt.has_value());
    RunFor(1000);
    EXPECT_FALSE(Form4->Visible());
    EXPECT_FALSE(Form5->Visible());

    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::LeftUp); });
    EXPECT_TRUE(Form4->Visible());
    Do([] { Form1->IconData.UserEvent(forms::TrayEvent::RightUp); });
    EXPECT_TRUE(Form5->Visible());
}

}  // namespace
