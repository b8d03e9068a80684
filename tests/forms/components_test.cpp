#include <gtest/gtest.h>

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
          group(*this, {0, 30, 100, 80}, {}, "keys", {"F1", "F2", "F3"}, 3, 1) {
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
    Sheet* sheet = nullptr;
    void SetUp() override { app.CreateForm(sheet); }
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
    EXPECT_EQ(kit.frontCalls[sheet], 1);

    sheet->UserMoved({5, 7});
    sheet->Hide();
    sheet->Show();
    EXPECT_EQ(sheet->showHandlerRuns, 2);
    EXPECT_EQ(sheet->Bounds().left, 5);  // where the user left it
    EXPECT_EQ(sheet->Bounds().top, 7);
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
