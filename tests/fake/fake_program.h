#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "about/about_box.h"
#include "app/main_form.h"
#include "app/program.h"
#include "fake/fake_backend.h"
#include "fake/temp_folder.h"
#include "locator/marker_form.h"
#include "settings/settings_dialog.h"

namespace fake {

// The whole program on the fake backend: start it, move the clock, the pointer and the keys, act as
// the user, and look at what the program shows and stores.
class ProgramTest : public ::testing::Test {
  protected:
    explicit ProgramTest(const platform::PathRules& rules = platform::PathRules::Windows())
        : system{temp.Path(), locks, rules} {}

    TempFolder temp;
    std::shared_ptr<LockTable> locks = std::make_shared<LockTable>();
    FakeSystem system;
    FakeToolkit kit{system};
    std::unique_ptr<Program> program;

    void Start(ProgramOptions options = {}) {
        program = std::make_unique<Program>(kit, system, options);
        ASSERT_TRUE(program->Start());
    }
    forms::Application& App() { return program->App(); }

    std::string DataDir() const {
        const platform::PathRules& paths = system.Paths();
        return paths.Join(paths.Join(system.Folder(platform::Folder::Documents), "ユウナギ堂"),
                          "QuillmarkData");
    }
    std::string SettingsFile() const { return system.Paths().Join(DataDir(), "Settei.ini"); }
    std::filesystem::path NativeSettingsFile() const { return system.Native(SettingsFile()); }
    bool DataFolderExists() const { return std::filesystem::exists(system.Native(DataDir())); }

    void WriteSettings(const std::string& content) {
        std::filesystem::create_directories(system.Native(DataDir()));
        std::ofstream(NativeSettingsFile(), std::ios::binary | std::ios::trunc) << content;
    }
    std::optional<std::string> ReadSettings() const {
        std::ifstream in(NativeSettingsFile(), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void MakeSettingsReadOnly() {
        std::filesystem::permissions(NativeSettingsFile(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read);
    }

    // One turn of the message loop: pending user actions, then the idle event and its wait.
    void Cycle() { App().RunOneCycle(); }
    // Runs the loop until the fake clock reaches the tick.
    void RunUntil(std::uint32_t tick) {
        for (int guard = 0; static_cast<std::int32_t>(system.now - tick) < 0; ++guard) {
            ASSERT_LT(guard, 1000000) << "the loop stopped advancing the clock";
            Cycle();
        }
    }
    void RunFor(std::uint32_t ms) { RunUntil(system.now + ms); }

    // Calls the idle handler at exactly this tick, under the error policy as the message loop does.
    void PollAt(std::uint32_t tick) {
        system.now = tick;
        bool done = true;
        App().HandleEvent([&] { markerForm->PollOnIdle(done); });
        EXPECT_FALSE(done);
    }

    // Runs one user action through the loop, as a message from the window system would.
    void Do(std::function<void()> action) {
        kit.Post(std::move(action));
        App().ProcessMessages();
    }
    void ChooseMenuItem(forms::MenuItem& item) {
        auto& items = mainForm->TrayMenu.Items();
        const int index = static_cast<int>(std::find(items.begin(), items.end(), &item) - items.begin());
        kit.choosePopupItem = [index] { return index; };
        Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp); });
        kit.choosePopupItem = [] { return -1; };
    }
};

}  // namespace fake
