#include <gtest/gtest.h>

#include "fake/fake_program.h"

namespace {

class AboutTest : public fake::ProgramTest {
  protected:
    void ClickLink() {
        Do([] { Form5->LblURL.UserClick(); });
    }
};

TEST_F(AboutTest, ShowsNameVersionAndTheProjectAddress) {
    Start();
    ChooseMenuItem(Form1->MenuAbout);
    EXPECT_TRUE(Form5->Visible());
    EXPECT_EQ(Form5->Caption(), "クイルマークのバージョン情報");
    EXPECT_EQ(Form5->Label2.Caption(), "Ver 1.20");
    EXPECT_EQ(Form5->LblURL.Caption(), kProjectUrl);
    EXPECT_EQ(Form5->BackColor(), forms::clYellow);
    ChooseMenuItem(Form1->MenuAbout);
    EXPECT_EQ(kit.Heard(Form5, "Front"), 1);
    Do([] { Form5->UserClose(); });
    EXPECT_FALSE(Form5->Visible());
    EXPECT_TRUE(kit.boxes.empty());
}

TEST_F(AboutTest, OpeningTheAddressReportsFailuresWithTheCode) {
    Start();
    ClickLink();
    EXPECT_EQ(system.openedUrls, std::vector<std::string>{kProjectUrl});
    EXPECT_TRUE(kit.boxes.empty());
    // The system's word decides, whatever its code.
    system.openUrl = [](const std::string&) { return platform::OpenResult{true, 5}; };
    ClickLink();
    EXPECT_TRUE(kit.boxes.empty());

    system.openUrl = [](const std::string&) { return platform::OpenResult{false, 31}; };
    ClickLink();
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].title, "クイルマーク");
    EXPECT_EQ(kit.boxes[0].text, "作者サイトへの接続に失敗しました。31");

    system.openUrl = [](const std::string&) -> platform::OpenResult { throw std::runtime_error("shell"); };
    ClickLink();
    ASSERT_EQ(kit.boxes.size(), 2u);
    EXPECT_EQ(kit.boxes[1].text, "作者サイトへの接続に失敗しました。0");
}

TEST_F(AboutTest, LinkTurnsRedWithTheHandAndBackOnlyOverTheBareBackground) {
    Start();
    ChooseMenuItem(Form1->MenuAbout);
    Do([] { Form5->LblURL.UserMouseMove({5, 5}); });
    EXPECT_EQ(Form5->LblURL.ControlFont().color, forms::clRed);
    EXPECT_EQ(Form5->FormCursor(), forms::Cursor::HandPoint);
    // Leaving over a picture or out of the window reports no move to the form: nothing changes.
    Do([] { Form5->UserClose(); });
    ChooseMenuItem(Form1->MenuAbout);
    EXPECT_EQ(Form5->LblURL.ControlFont().color, forms::clRed);
    Do([] { Form5->UserMouseMove({2, 2}); });
    EXPECT_EQ(Form5->LblURL.ControlFont().color, forms::clBlue);
    EXPECT_EQ(Form5->FormCursor(), forms::Cursor::Default);
}

}  // namespace
