#pragma once

#include <memory>

#include "forms/application.h"
#include "forms/toolkit.h"
#include "i18n/texts.h"
#include "locator/marker_form.h"
#include "platform/platform.h"

inline constexpr const char* kInstanceLockName = "QuillmarkMutex";

// The language the program speaks: the one set in Settei.ini, else the best match for the system's,
// else English.
i18n::Texts ChooseTexts(platform::Platform& system);

struct ProgramOptions {
    PacingMode pacing = PacingMode::WaitForInputOrPoll;
};

// One run of the program: the single-instance lock, the application object and its four forms.
class Program {
  public:
    Program(forms::Toolkit& toolkit, platform::Platform& system, ProgramOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Takes the lock and creates the forms; false when another copy runs (the notice was shown).
    bool Start();
    // The message loop, until the main form closes; then the forms are destroyed.
    void Run();

    forms::Application& App() { return *app_; }

  private:
    forms::Toolkit& toolkit_;
    platform::Platform& system_;
    ProgramOptions options_;
    std::unique_ptr<platform::InstanceLock> lock_;
    std::unique_ptr<forms::Application> app_;
};

// The whole program; the exit code is 0 on every path.
int RunQuillmark(forms::Toolkit& toolkit, platform::Platform& system, ProgramOptions options = {});
