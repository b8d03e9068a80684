#include <gtest/gtest.h>

#include "fake/fake_program.h"

namespace {

constexpr const char* kDuplicateKeys = "各キーは別々のものを設定してください。";

class DialogTest : public fake::ProgramTest {
  protected:
    void OpenDialog() {
        Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::LeftUp); });
    }
    void UserClose() {
        Do([] { settingsDialog->UserClose(); });
    }
    void Click(forms::Button& button) {
        Do([&button] { button.UserClick(); });
    }
    void Select(forms::RadioGroup& group, int index) {
        Do([&group, index] { group.UserSelected(index); });
    }
    int Questions() const {
        return static_cast<int>(std::count_if(kit.boxes.begin(), kit.boxes.end(),
                                              [](const fake::Box& box) { return box.kind == "question"; }));
    }
};

TEST_F(DialogTest, FirstShowingWithoutFileKeepsTheDesignValuesAndAsksNothingOnClose) {
    Start();
    OpenDialog();
    EXPECT_EQ(settingsDialog->Caption(), "クイルマークの設定");
    EXPECT_EQ(settingsDialog->TrackBarIdleTime.Position(), 30);
    EXPECT_EQ(settingsDialog->LblIdleTime.Caption(), "30秒");
    EXPECT_EQ(settingsDialog->RadioGroupShowKey.ItemIndex(), 1);
    EXPECT_EQ(settingsDialog->RadioGroupMeasureOnKey.ItemIndex(), 2);
    EXPECT_EQ(settingsDialog->RadioGroupMeasureOffKey.ItemIndex(), 3);
    EXPECT_TRUE(settingsDialog->IsUnchanged());
    UserClose();
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_TRUE(kit.boxes.empty());
    EXPECT_FALSE(DataFolderExists());
}

// Where the system takes the chosen keys from every other program (Wayland), one line says so.
TEST_F(DialogTest, TheKeysReservedLineShowsOnlyWhereTheSystemTakesTheKeys) {
    for (const bool takes : {false, true}) {
        SCOPED_TRACE(takes);
        system.takesKeys = takes;
        Start();
        OpenDialog();
        EXPECT_EQ(settingsDialog->LblKeysReserved.Visible(), takes);
        EXPECT_EQ(settingsDialog->LblKeysReserved.Caption(),
                  "選んだキーはこのプログラム専用になり、ほかのプログラムには届きません。");
        program.reset();
    }
}

// The system may stop or start taking the keys while the program runs: each showing tells how it is.
TEST_F(DialogTest, TheKeysReservedLineFollowsTheSystemAtEveryShowing) {
    system.takesKeys = true;
    Start();
    for (const bool takes : {true, false, true}) {
        SCOPED_TRACE(takes);
        system.takesKeys = takes;
        OpenDialog();
        EXPECT_TRUE(settingsDialog->Visible());
        EXPECT_EQ(settingsDialog->LblKeysReserved.Visible(), takes);
        UserClose();
    }
}

TEST_F(DialogTest, StoredValuesAreShownClampedWithoutMarkingAChange) {
    struct Case {
        const char* file;
        int position;
        const char* label;
        int show, on, off;
    };
    const Case cases[] = {
        {"[TimeTenmetu]\r\nTime=5\r\n", 10, "10秒", 1, 2, 3},
        {"[TimeTenmetu]\r\nTime=1000\r\n[KeyTenmetu]\r\nKey=15\r\n[GetLength]\r\nONKey=-1\r\nOFFKey=0\r\n",
         600, "10分", 11, -1, 0},
        {"[TimeTenmetu]\r\nTime=90\r\n", 90, "1分30秒", 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteSettings(c.file);
        Start();
        OpenDialog();
        EXPECT_EQ(settingsDialog->TrackBarIdleTime.Position(), c.position);
        EXPECT_EQ(settingsDialog->LblIdleTime.Caption(), c.label);
        EXPECT_EQ(settingsDialog->RadioGroupShowKey.ItemIndex(), c.show);
        EXPECT_EQ(settingsDialog->RadioGroupMeasureOnKey.ItemIndex(), c.on);
        EXPECT_EQ(settingsDialog->RadioGroupMeasureOffKey.ItemIndex(), c.off);
        EXPECT_TRUE(settingsDialog->IsUnchanged());
        program.reset();
    }
}

TEST_F(DialogTest, OkSavesAppliesAndRebuildsTheCaptions) {
    Start();
    OpenDialog();
    Do([] { settingsDialog->TrackBarIdleTime.UserScrolled(125); });
    EXPECT_EQ(settingsDialog->LblIdleTime.Caption(), "2分5秒");
    Select(settingsDialog->RadioGroupShowKey, 4);
    Select(settingsDialog->RadioGroupMeasureOffKey, 11);
    EXPECT_FALSE(settingsDialog->IsUnchanged());
    Click(settingsDialog->BtnOK);
    // The folder did not exist: it is made with its parents, and the four entries go in their order.
    EXPECT_EQ(ReadSettings(),
              "[TimeTenmetu]\r\nTime=125\r\n\r\n[KeyTenmetu]\r\nKey=4\r\n\r\n[GetLength]\r\nONKey="
              "2\r\nOFFKey=11\r\n");
    EXPECT_EQ(markerForm->IdleFlashDelayMs, 125000u);
    EXPECT_EQ(markerForm->ShowKey, platform::Key::F5);
    EXPECT_EQ(markerForm->MeasureOnKey, platform::Key::F3);
    EXPECT_EQ(markerForm->MeasureOffKey, platform::Key::F12);
    EXPECT_EQ(mainForm->MenuIdleFlash.Caption(), "マウス移動停止後2分5秒で位置を表示する(&T)");
    EXPECT_EQ(mainForm->MenuKeyFlash.Caption(), "F5キーを押すと位置を表示する(&K)");
    EXPECT_TRUE(settingsDialog->IsUnchanged());
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_TRUE(kit.boxes.empty());
    // The switches are never touched by the dialog.
    EXPECT_TRUE(markerForm->IdleFlashOn);
    EXPECT_TRUE(mainForm->MenuIdleFlash.Checked());
}

TEST_F(DialogTest, OkWithoutEditsStillWritesAllFour) {
    WriteSettings("[Other]\r\nX=1\r\n");
    Start();
    OpenDialog();
    Click(settingsDialog->BtnOK);
    EXPECT_EQ(ReadSettings(),
              "[Other]\r\nX=1\r\n\r\n[TimeTenmetu]\r\nTime=30\r\n\r\n[KeyTenmetu]\r\nKey=1\r\n\r\n[GetLength]"
              "\r\nONKey=2\r\n"
              "OFFKey=3\r\n");
    EXPECT_FALSE(settingsDialog->Visible());
}

TEST_F(DialogTest, DuplicateOrMissingKeysAreRefusedWithTheMessage) {
    struct Case {
        int show, on, off;
    };
    const Case cases[] = {{1, 1, 3}, {1, 2, 1}, {0, 2, 2}, {5, 5, 5}, {-1, 2, 3}};
    Start();
    OpenDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.show << " " << c.on << " " << c.off);
        settingsDialog->RadioGroupShowKey.SetItemIndex(c.show);
        settingsDialog->RadioGroupMeasureOnKey.SetItemIndex(c.on);
        settingsDialog->RadioGroupMeasureOffKey.SetItemIndex(c.off);
        kit.boxes.clear();
        Click(settingsDialog->BtnOK);
        ASSERT_EQ(kit.boxes.size(), 1u);
        EXPECT_EQ(kit.boxes[0].kind, "message");
        EXPECT_EQ(kit.boxes[0].title, "クイルマーク");
        EXPECT_EQ(kit.boxes[0].text, kDuplicateKeys);
        EXPECT_TRUE(settingsDialog->Visible());
        EXPECT_FALSE(settingsDialog->IsUnchanged());
    }
    EXPECT_FALSE(DataFolderExists());
    EXPECT_EQ(markerForm->ShowKey, platform::Key::F2);
    EXPECT_EQ(mainForm->MenuKeyFlash.Caption(), "F2キーを押すと位置を表示する(&K)");
}

TEST_F(DialogTest, CancelKeepsEditsWhichReopeningReplacesOnlyWhenAFileExists) {
    Start();
    OpenDialog();
    Select(settingsDialog->RadioGroupShowKey, 6);
    Click(settingsDialog->BtnCancel);
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_TRUE(kit.boxes.empty());
    OpenDialog();  // no file: the cancelled key is still there and counts as unchanged
    EXPECT_EQ(settingsDialog->RadioGroupShowKey.ItemIndex(), 6);
    EXPECT_TRUE(settingsDialog->IsUnchanged());
    Click(settingsDialog->BtnCancel);

    WriteSettings("[KeyTenmetu]\r\nKey=1\r\n");
    OpenDialog();  // the stored key comes back over the edit, which marks the dialog changed
    EXPECT_EQ(settingsDialog->RadioGroupShowKey.ItemIndex(), 1);
    EXPECT_FALSE(settingsDialog->IsUnchanged());
    UserClose();
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(kit.boxes.back().title, "確認");
    EXPECT_EQ(kit.boxes.back().text, "設定が変更されていますが、保存しますか？");
}

TEST_F(DialogTest, ClickingTheSelectedKeyIsNoChangeButAnySliderScrollIs) {
    Start();
    OpenDialog();
    Select(settingsDialog->RadioGroupShowKey, 1);
    EXPECT_TRUE(settingsDialog->IsUnchanged());
    Do([] { settingsDialog->TrackBarIdleTime.UserScrolled(30); });
    EXPECT_FALSE(settingsDialog->IsUnchanged());
}

TEST_F(DialogTest, CloseQuestionSavesOnYesAndAsksAgainAfterNo) {
    Start();
    OpenDialog();
    Do([] { settingsDialog->TrackBarIdleTime.UserScrolled(45); });
    kit.answers = {false};
    UserClose();
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_FALSE(DataFolderExists());
    EXPECT_FALSE(settingsDialog->IsUnchanged());

    OpenDialog();
    kit.answers = {true};
    UserClose();
    EXPECT_EQ(Questions(), 2);
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_EQ(markerForm->IdleFlashDelayMs, 45000u);
    EXPECT_TRUE(settingsDialog->IsUnchanged());
}

TEST_F(DialogTest, YesWithDuplicateKeysHidesWithoutSaving) {
    Start();
    OpenDialog();
    Select(settingsDialog->RadioGroupMeasureOnKey, 1);
    kit.answers = {true};
    UserClose();
    ASSERT_EQ(kit.boxes.size(), 2u);
    EXPECT_EQ(kit.boxes[1].text, kDuplicateKeys);
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_FALSE(DataFolderExists());
    OpenDialog();
    kit.answers = {false};
    UserClose();
    EXPECT_EQ(Questions(), 2);
}

TEST_F(DialogTest, RefusedWriteLeavesTheDialogOpenAndAppliesNothing) {
    WriteSettings("[TimeTenmetu]\r\nTime=30\r\n");
    MakeSettingsReadOnly();
    Start();
    OpenDialog();
    Do([] { settingsDialog->TrackBarIdleTime.UserScrolled(50); });
    Click(settingsDialog->BtnOK);
    EXPECT_TRUE(settingsDialog->Visible());
    EXPECT_EQ(markerForm->IdleFlashDelayMs, 30000u);
    EXPECT_FALSE(settingsDialog->IsUnchanged());
    EXPECT_TRUE(kit.boxes.empty());

    kit.answers = {true};
    UserClose();  // the save from the question fails too: the close is abandoned
    EXPECT_TRUE(settingsDialog->Visible());
    EXPECT_EQ(ReadSettings(), "[TimeTenmetu]\r\nTime=30\r\n");
}

TEST_F(DialogTest, MenuItemBringsAShownDialogForwardWithoutReloading) {
    Start();
    OpenDialog();
    Select(settingsDialog->RadioGroupShowKey, 8);
    WriteSettings("[KeyTenmetu]\r\nKey=1\r\n");
    ChooseMenuItem(mainForm->MenuSettings);
    EXPECT_EQ(settingsDialog->RadioGroupShowKey.ItemIndex(), 8);
    EXPECT_EQ(settingsDialog->Bounds().left, (1920 - 398) / 2);
}

}  // namespace
