#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake/fake_backend.h"
#include "fake/fake_program.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace {

class Sheet : public forms::Form {
  public:
    explicit Sheet(forms::Application& app)
        : forms::Form(app, Design()),
          slider(*this, {0, 0, 100, 20}, {10, 600, 30, 1, 2, 1}),
          group(*this, {0, 30, 100, 80}, {}, "keys", {"F1", "F2", "F3"}, 3, 1),
          label(*this, {0, 0, 0, 0}, {}, "text", forms::clYellow, false) {
        slider.OnChange = [this] { ++sliderReports; };
        group.OnClick = [this] { ++groupReports; };
        OnShow = [this] {
            shownWhileVisible = Visible();
            ++showHandlerRuns;
        };
    }
    static forms::FormDesign Design() {
        forms::FormDesign design;
        design.bounds = {0, 0, 200, 100};
        design.position = forms::FormPosition::ScreenCenter;
        return design;
    }
    forms::TrackBar slider;
    forms::RadioGroup group;
    forms::Label label;
    int sliderReports = 0;
    int groupReports = 0;
    int showHandlerRuns = 0;
    bool shownWhileVisible = true;
};

class ComponentTest : public ::testing::Test {
  protected:
    fake::TempFolder temp;
    fake::FakeSystem system{temp.Path()};
    fake::FakeToolkit kit{system};
    forms::Application app{kit, system};
    forms::Form* mainForm = nullptr;
    Sheet* sheet = nullptr;
    void SetUp() override {
        app.CreateForm(mainForm, forms::FormDesign{});
        app.CreateForm(sheet);
    }
};

TEST_F(ComponentTest, SliderClampsProgramValuesAndReportsOnlyRealMoves) {
    struct Step {
        int set;
        int position;
        int reports;
    };
    const Step steps[] = {{30, 30, 0}, {5, 10, 1}, {-3, 10, 1}, {1000, 600, 2}, {600, 600, 2}, {42, 42, 3}};
    for (const Step& step : steps) {
        sheet->slider.SetPosition(step.set);
        EXPECT_EQ(sheet->slider.Position(), step.position) << step.set;
        EXPECT_EQ(sheet->sliderReports, step.reports) << step.set;
    }
    sheet->slider.UserScrolled(42);  // a user action that leaves the value in place still reports
    EXPECT_EQ(sheet->sliderReports, 4);
}

TEST_F(ComponentTest, RadioGroupReportsOnlyWhenSelectionMovesToAnItem) {
    struct Step {
        int set;
        int index;
        int reports;
    };
    const Step steps[] = {{1, 1, 0}, {2, 2, 1}, {-1, -1, 1}, {-5, -1, 1}, {7, 2, 2}, {0, 0, 3}};
    for (const Step& step : steps) {
        sheet->group.SetItemIndex(step.set);
        EXPECT_EQ(sheet->group.ItemIndex(), step.index) << step.set;
        EXPECT_EQ(sheet->groupReports, step.reports) << step.set;
    }
    sheet->group.UserSelected(0);
    EXPECT_EQ(sheet->groupReports, 3);
    sheet->group.UserSelected(1);
    EXPECT_EQ(sheet->groupReports, 4);
}

TEST_F(ComponentTest, ShowRunsHandlerFirstCentresOnceAndOnlyFrontsAVisibleForm) {
    sheet->Show();
    EXPECT_TRUE(sheet->Visible());
    EXPECT_FALSE(sheet->shownWhileVisible);
    EXPECT_EQ(sheet->Bounds().left, (1920 - 200) / 2);
    sheet->Show();
    EXPECT_EQ(sheet->showHandlerRuns, 1);
    EXPECT_EQ(kit.Heard(sheet, "Front"), 1);

    sheet->UserMoved({5, 7});
    sheet->Hide();
    sheet->Show();
    EXPECT_EQ(sheet->showHandlerRuns, 2);
    EXPECT_EQ(sheet->Bounds().left, 5);  // where the user left it
    EXPECT_EQ(sheet->Bounds().top, 7);
}

TEST_F(ComponentTest, TheFirstFormIsTheMainFormAndStaysHidden) {
    EXPECT_TRUE(mainForm->IsMainForm());
    EXPECT_FALSE(sheet->IsMainForm());
    mainForm->Show();
    EXPECT_FALSE(mainForm->Visible());
    EXPECT_EQ(kit.Heard(mainForm, "Visible"), 0);
    EXPECT_EQ(kit.Heard(mainForm, "Front"), 0);
}

TEST_F(ComponentTest, PeersHearOnlyOfARealChangeOfColourOrRegion) {
    sheet->SetColor(sheet->BackColor());
    EXPECT_EQ(kit.Heard(sheet, "BackColor"), 0);
    sheet->SetColor(forms::clRed);
    sheet->SetColor(forms::clRed);
    EXPECT_EQ(kit.Heard(sheet, "BackColor"), 1);
    EXPECT_EQ(sheet->BackColor(), forms::clRed);

    const forms::Size regions[] = {{50, 50}, {50, 50}, {60, 60}, {60, 60}, {50, 50}};
    for (const forms::Size& region : regions) sheet->SetEllipticRegion(region.width, region.height);
    EXPECT_EQ(kit.Heard(sheet, "Region"), 3);
}

// Each step sets one property; a step that keeps the value must reach no peer, one that changes it
// exactly one report of that property to the component's own peer.
TEST_F(ComponentTest, PeersHearOfEachRealChangeOnceAndOfNothingElse) {
    forms::Label& label = sheet->label;
    struct Step {
        const char* name;
        std::function<void()> set;
        const void* component;
        const char* heard;  // nothing when the value stays
    };
    const Step steps[] = {
        {"form caption kept", [&] { sheet->SetCaption(sheet->Caption()); }, sheet, nullptr},
        {"form caption", [&] { sheet->SetCaption("Sheet"); }, sheet, "Caption"},
        {"form caption again", [&] { sheet->SetCaption("Sheet"); }, sheet, nullptr},
        {"form bounds kept", [&] { sheet->SetBounds(sheet->Bounds()); }, sheet, nullptr},
        {"form bounds",
         [&] {
             sheet->SetBounds({1, 2, 30, 40});
         },
         sheet, "Bounds"},
        {"form position kept",
         [&] {
             sheet->SetPosition({1, 2});
         },
         sheet, nullptr},
        {"form cursor kept", [&] { sheet->SetCursor(forms::Cursor::Default); }, sheet, nullptr},
        {"form cursor", [&] { sheet->SetCursor(forms::Cursor::HandPoint); }, sheet, "Cursor"},
        {"label caption kept", [&] { label.SetCaption("text"); }, &label, nullptr},
        {"label position kept",
         [&] {
             label.SetPosition({0, 0});
         },
         &label, nullptr},
        {"label position",
         [&] {
             label.SetPosition({10, 30});
         },
         &label, "Bounds"},
        {"label visible kept", [&] { label.SetVisible(true); }, &label, nullptr},
        {"label hidden", [&] { label.SetVisible(false); }, &label, "Visible"},
        {"label font colour kept", [&] { label.SetFontColor(label.ControlFont().color); }, &label, nullptr},
        {"label font colour", [&] { label.SetFontColor(forms::clBlue); }, &label, "Font"},
        {"slider kept", [&] { sheet->slider.SetPosition(30); }, &sheet->slider, nullptr},
        {"slider clamped to where it is", [&] { sheet->slider.SetPosition(5); }, &sheet->slider, "Position"},
        {"slider clamped again", [&] { sheet->slider.SetPosition(-8); }, &sheet->slider, nullptr},
        {"radio kept", [&] { sheet->group.SetItemIndex(sheet->group.ItemIndex()); }, &sheet->group, nullptr},
        {"radio", [&] { sheet->group.SetItemIndex(2); }, &sheet->group, "ItemIndex"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        kit.peerReports.clear();
        step.set();
        const std::vector<std::string> expected =
            step.heard ? std::vector<std::string>{step.heard} : std::vector<std::string>{};
        EXPECT_EQ(kit.HeardBy(step.component), expected);
        EXPECT_EQ(kit.peerReports.size(), expected.size());
    }
}

// A caption of the same width keeps the label's bounds: the peer hears of the text alone.
TEST_F(ComponentTest, LabelCaptionOfTheSameWidthReportsNoNewBounds) {
    sheet->Show();
    sheet->label.SetCaption("12");
    kit.peerReports.clear();
    sheet->label.SetCaption("34");
    EXPECT_EQ(kit.HeardBy(&sheet->label), std::vector<std::string>{"Caption"});
    sheet->label.SetCaption("345");
    EXPECT_EQ(kit.HeardBy(&sheet->label), (std::vector<std::string>{"Caption", "Bounds", "Caption"}));
}

// Measuring a caption loads a font, so a label is measured only when its size is needed: as it comes
// into sight (before its peer hears that it shows), when its width is asked for, or at once while it
// is in sight.
TEST_F(ComponentTest, ALabelIsMeasuredOnlyWhenItsSizeIsNeeded) {
    forms::Label& label = sheet->label;  // the fake measures 6 pixels a digit
    EXPECT_EQ(kit.textMeasurements, 0);
    label.SetCaption("12345");
    label.SetVisible(false);
    sheet->Show();
    EXPECT_EQ(kit.textMeasurements, 0) << "hidden on a form being shown";
    EXPECT_EQ(label.Bounds().width, 0);

    kit.peerReports.clear();
    label.SetVisible(true);
    EXPECT_EQ(kit.textMeasurements, 1);
    EXPECT_EQ(kit.HeardBy(&label), (std::vector<std::string>{"Bounds", "Visible"}));
    EXPECT_EQ(label.Bounds().width, 30);

    label.SetCaption("1");
    EXPECT_EQ(kit.textMeasurements, 2) << "in sight";
    EXPECT_EQ(label.Bounds().width, 6);

    sheet->Hide();
    kit.peerReports.clear();
    label.SetCaption("123");
    label.SetCaption("12");
    EXPECT_EQ(kit.textMeasurements, 2) << "out of sight";
    EXPECT_EQ(label.Width(), 12);
    EXPECT_EQ(label.Width(), 12);
    EXPECT_EQ(kit.textMeasurements, 3) << "once for the width";
    EXPECT_EQ(kit.HeardBy(&label), (std::vector<std::string>{"Caption", "Caption", "Bounds"}));

    label.SetCaption("1234");
    kit.peerReports.clear();
    sheet->Show();
    EXPECT_EQ(kit.textMeasurements, 4);
    EXPECT_EQ(kit.HeardBy(&label), std::vector<std::string>{"Bounds"});
    EXPECT_EQ(kit.peerReports.back().what, "Visible") << "the form shows after its label has its size";
}

// A native slider may report a position outside the program's range; it is clamped, and the peer is
// told the clamped position so that it shows what the program holds.
TEST_F(ComponentTest, SliderMovedByTheUserIsClamped) {
    struct Case {
        int reported;
        int position;
        std::vector<std::string> heard;
    };
    const Case cases[] = {{700, 600, {"Position"}}, {-20, 10, {"Position"}}, {45, 45, {}}, {10, 10, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        kit.peerReports.clear();
        sheet->slider.UserScrolled(c.reported);
        EXPECT_EQ(sheet->slider.Position(), c.position);
        EXPECT_EQ(kit.HeardBy(&sheet->slider), c.heard);
    }
}

TEST_F(ComponentTest, ATransparentLabelShowsTheFormsColourAnOpaqueOneItsOwn) {
    sheet->SetColor(forms::clBlue);
    EXPECT_EQ(sheet->label.PaintColor(), forms::clBlue);
    forms::Label opaque(*sheet, {0, 0, 0, 0}, {}, "text", forms::clYellow);
    EXPECT_EQ(opaque.PaintColor(), forms::clYellow);
}

TEST_F(ComponentTest, RadioItemsFillColumnByColumnBelowTheCaption) {
    struct Case {
        const char* name;
        forms::Rect bounds;
        int itemCount;
        int columns;
        int captionHeight;
        std::vector<forms::Rect> places;
    };
    const Case cases[] = {
        // The settings dialog's key groups: twelve keys in four columns of three rows.
        {"twelve in four",
         {8, 80, 369, 89},
         12,
         4,
         13,
         {{16, 93, 88, 24},
          {16, 117, 88, 24},
          {16, 141, 88, 24},
          {104, 93, 88, 24},
          {104, 117, 88, 24},
          {104, 141, 88, 24},
          {192, 93, 88, 24},
          {192, 117, 88, 24},
          {192, 141, 88, 24},
          {280, 93, 88, 24},
          {280, 117, 88, 24},
          {280, 141, 88, 24}}},
        // The second column is short; the rows' spare pixels go half above the first row.
        {"five in two",
         {0, 0, 116, 52},
         5,
         2,
         10,
         {{8, 11, 50, 12}, {8, 23, 50, 12}, {8, 35, 50, 12}, {58, 11, 50, 12}, {58, 23, 50, 12}}},
        {"no columns counts as one", {0, 0, 50, 30}, 2, 0, 10, {{8, 10, 34, 8}, {8, 18, 34, 8}}},
        {"no items", {0, 0, 50, 30}, 0, 2, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> items(static_cast<std::size_t>(c.itemCount), "item");
        const forms::RadioGroup group(*sheet, c.bounds, {}, "keys", items, c.columns, -1);
        EXPECT_EQ(group.ItemPlaces(c.captionHeight), c.places);
    }
}

TEST_F(ComponentTest, ErrorsOfUserEventsGoToTheErrorPolicy) {
    int errors = 0;
    app.OnException = [&](const std::exception*) { ++errors; };
    sheet->slider.OnChange = [] { throw std::runtime_error("in handler"); };
    sheet->slider.UserScrolled(50);
    EXPECT_EQ(errors, 1);
    EXPECT_THROW(sheet->slider.SetPosition(60), std::runtime_error);  // a program change reaches its caller
}

TEST_F(ComponentTest, WithoutAnErrorPolicyTheErrorIsShown) {
    sheet->slider.OnChange = [] { throw std::runtime_error("in handler"); };
    sheet->slider.UserScrolled(50);
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, "in handler");
}

}  // namespace

TEST_F(ComponentTest, FormKindFollowsTheDesignAndTheMainFormComesFirst) {
    const auto designed = [](forms::BorderStyle border, bool blackIsTransparent) {
        forms::FormDesign design;
        design.border = border;
        design.blackIsTransparent = blackIsTransparent;
        return design;
    };
    const struct {
        forms::FormDesign design;
        forms::FormKind kind;
    } cases[] = {
        {designed(forms::BorderStyle::None, true), forms::FormKind::Marker},
        {designed(forms::BorderStyle::None, false), forms::FormKind::Borderless},
        {designed(forms::BorderStyle::Dialog, false), forms::FormKind::Dialog},
        {designed(forms::BorderStyle::Sizeable, false), forms::FormKind::Sizeable},
    };
    EXPECT_EQ(mainForm->Kind(), forms::FormKind::Main);
    for (const auto& c : cases) {
        forms::Form* form = nullptr;
        app.CreateForm(form, c.design);
        EXPECT_EQ(form->Kind(), c.kind);
    }
}
