#include <gtest/gtest.h>

#include "fake/fake_program.h"

namespace {

constexpr const char* kDuplicateKeys = "各キーは別々のものを設定してください。";

class DialogTest : public fake::ProgramTest {
  protected:
    void OpenDialog() {
        Do([] { Form1->IconData.UserEvent(forms::TrayEvent::LeftUp); });
    }
    void UserClose() {
        Do([] { Form4->UserClose(); });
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
    EXPECT_EQ(Form4->Caption(), "クイルマークの設定");
    EXPECT_EQ(Form4->TrackBar1.Position(), 30);
    EXPECT_EQ(Form4->LblSetteiTime.Caption(), "30秒");
    EXPECT_EQ(Form4->RadioGroupTenmetuKey.ItemIndex(), 1);
    EXPECT_EQ(Form4->RadioGroupGetLengthONKey.ItemIndex(), 2);
    EXPECT_EQ(Form4->RadioGroupGetLengthOFFKey.ItemIndex(), 3);
    EXPECT_TRUE(Form4->IsUnchanged());
    UserClose();
    EXPECT_FALSE(Form4->Visible());
    EXPECT_TRUE(kit.boxes.empty());
    EXPECT_FALSE(DataFolderExists());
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
        EXPECT_EQ(Form4->TrackBar1.Position(), c.position);
        EXPECT_EQ(Form4->LblSetteiTime.Caption(), c.label);
        EXPECT_EQ(Form4->RadioGroupTenmetuKey.ItemIndex(), c.show);
        EXPECT_EQ(Form4->RadioGroupGetLengthONKey.ItemIndex(), c.on);
        EXPECT_EQ(Form4->RadioGroupGetLengthOFFKey.ItemIndex(), c.off);
        EXPECT_TRUE(Form4->IsUnchanged());
        program.reset();
    }
}

TEST_F(DialogTest, OkSavesAppliesAndRebuildsTheCaptions) {
    Start();
    OpenDialog();
    Do([] { Form4->TrackBar1.UserScrolled(125); });
    EXPECT_EQ(Form4->LblSetteiTime.Caption(), "2分5秒");
    Select(Form4->RadioGroupTenmetuKey, 4);
    Select(Form4->RadioGroupGetLengthOFFKey, 11);
    EXPECT_FALSE(Form4->IsUnchanged());
    Click(Form4->BtnOK);
    // The folder did not exist: it is made with its parents, and the four entries go in their order.
    EXPECT_EQ(ReadSettings(),
              "[TimeTenmetu]\r\nTime=125\r\n\r\n[KeyTenmetu]\r\nKey=4\r\n\r\n[GetLength]\r\nONKey="
              "2\r\nOFFKey=11\r\n");
    EXPECT_EQ(Form2->TenmetuTime, 125000u);
    EXPECT_EQ(Form2->TenmetuKey, platform::Key::F5);
    EXPECT_EQ(Form2->GetLengthONKey, platform::Key::F3);
    EXPECT_EQ(Form2->GetLengthOFFKey, platform::Key::F12);
    EXPECT_EQ(Form1->MenuTimeTenmetu.Caption(), "マウス移動停止後2分5秒で位置を表示する(&T)");
    EXPECT_EQ(Form1->MenuKeyTenmetu.Caption(), "F5キーを押すと位置を表示する(&K)");
    EXPECT_TRUE(Form4->IsUnchanged());
    EXPECT_FALSE(Form4->Visible());
    EXPECT_TRUE(kit.boxes.empty());
    // The switches are never touched by the dialog.
    EXPECT_TRUE(Form2->TimeTenmetuOn);
    EXPECT_TRUE(Form1->MenuTimeTenmetu.Checked());
}

TEST_F(DialogTest, OkWithoutEditsStillWritesAllFour) {
    WriteSettings("[Other]\r\nX=1\r\n");
    Start();
    OpenDialog();
    Click(Form4->BtnOK);
    EXPECT_EQ(ReadSettings(),
              "[Other]\r\nX=1\r\n\r\n[TimeTenmetu]\r\nTime=30\r\n\r\n[KeyTenmetu]\r\nKey=1\r\n\r\n[GetLength]"
              "\r\nONKey=2\r\n"
              "OFFKey=3\r\n");
    EXPECT_FALSE(Form4->Visible());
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
        Form4->RadioGroupTenmetuKey.SetItemIndex(c.show);
        Form4->RadioGroupGetLengthONKey.SetItemIndex(c.on);
        Form4->RadioGroupGetLengthOFFKey.SetItemIndex(c.off);
        kit.boxes.clear();
        Click(Form4->BtnOK);
        ASSERT_EQ(kit.boxes.size(), 1u);
        EXPECT_EQ(kit.boxes[0].kind, "message");
        EXPECT_EQ(kit.boxes[0].title, "クイルマーク");
        EXPECT_EQ(kit.boxes[0].text, kDuplicateKeys);
        EXPECT_TRUE(Form4->Visible());
        EXPECT_FALSE(Form4->IsUnchanged());
    }
    EXPECT_FALSE(DataFolderExists());
    EXPECT_EQ(Form2->TenmetuKey, platform::Key::F2);
    EXPECT_EQ(Form1->MenuKeyTenmetu.Caption(), "F2キーを押すと位置を表示する(&K)");
}

TEST_F(DialogTest, CancelKeepsEditsWhichReopeningReplacesOnlyWhenAFileExists) {
    Start();
    OpenDialog();
    Select(Form4->RadioGroupTenmetuKey, 6);
    Click(Form4->BtnCancel);
    EXPECT_FALSE(Form4->Visible());
    EXPECT_TRUE(kit.boxes.empty());
    OpenDialog();  // no file: the cancelled key is still there and counts as unchanged
    EXPECT_EQ(Form4->RadioGroupTenmetuKey.ItemIndex(), 6);
    EXPECT_TRUE(Form4->IsUnchanged());
    Click(Form4->BtnCancel);

    WriteSettings("[KeyTenmetu]\r\nKey=1\r\n");
    OpenDialog();  // the stored key comes back over the edit, which marks the dialog changed
    EXPECT_EQ(Form4->RadioGroupTenmetuKey.ItemIndex(), 1);
    EXPECT_FALSE(Form4->IsUnchanged());
    UserClose();
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(kit.boxes.back().title, "確認");
    EXPECT_EQ(kit.boxes.back().text, "設定が変更されていますが、保存しますか？");
}

TEST_F(DialogTest, ClickingTheSelectedKeyIsNoChangeButAnySliderScrollIs) {
    Start();
    OpenDialog();
    Select(Form4->RadioGroupTenmetuKey, 1);
    EXPECT_TRUE(Form4->IsUnchanged());
    Do([] { Form4->TrackBar1.UserScrolled(30); });
    EXPECT_FALSE(Form4->IsUnchanged());
}

TEST_F(DialogTest, CloseQuestionSavesOnYesAndAsksAgainAfterNo) {
    Start();
    OpenDialog();
    Do([] { Form4->TrackBar1.UserScrolled(45); });
    kit.answers = {false};
    UserClose();
    EXPECT_FALSE(Form4->Visible());
    EXPECT_FALSE(DataFolderExists());
    EXPECT_FALSE(Form4->IsUnchanged());

    OpenDialog();
    kit.answers = {true};
    UserClose();
    EXPECT_EQ(Questions(), 2);
    EXPECT_FALSE(Form4->Visible());
    EXPECT_EQ(Form2->TenmetuTime, 45000u);
    EXPECT_TRUE(Form4->IsUnchanged());
}

TEST_F(DialogTest, YesWithDuplicateKeysHidesWithoutSaving) {
    Start();
    OpenDialog();
    Select(Form4->RadioGroupGetLengthONKey, 1);
    kit.answers = {true};
    UserClose();
    ASSERT_EQ(kit.boxes.size(), 2u);
    EXPECT_EQ(kit.boxes[1].text, kDuplicateKeys);
    EXPECT_FALSE(Form4->Visible());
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
    Do([] { Form4->TrackBar1.UserScrolled(50); });
    Click(Form4->BtnOK);
    EXPECT_TRUE(Form4->Visible());
    EXPECT_EQ(Form2->TenmetuTime, 30000u);
    EXPECT_FALSE(Form4->IsUnchanged());
    EXPECT_TRUE(kit.boxes.empty());

    kit.answers = {true};
    UserClose();  // the save from the question fails too: the close is abandoned
    EXPECT_TRUE(Form4->Visible());
    EXPECT_EQ(ReadSettings(), "[TimeTenmetu]\r\nTime=30\r\n");
}

TEST_F(DialogTest, MenuItemBringsAShownDialogForwardWithoutReloading) {
    Start();
    OpenDialog();
    Select(Form4->RadioGroupTenmetuKey, 8);
    WriteSettings("[KeyTenmetu]\r\nKey=1\r\n");
    ChooseMenuItem(Form1->MenuSettei);
    EXPECT_EQ(Form4->RadioGroupTenmetuKey.ItemIndex(), 8);
    EXPECT_EQ(Form4->Bounds().left, (1920 - 398) / 2);
}

}  // namespace
