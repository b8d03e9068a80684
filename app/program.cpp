#include "app/program.h"

#include "about/about_box.h"
#include "app/main_form.h"
#include "settings/settings_dialog.h"

Program::Program(forms::Toolkit& toolkit, platform::Platform& system, ProgramOptions options)
    : toolkit_(toolkit), system_(system), options_(options) {}

Program::~Program() {
    if (!app_) return;
    app_->DestroyForms();
    mainForm = nullptr;
    markerForm = nullptr;
    settingsDialog = nullptr;
    aboutBox = nullptr;
}

bool Program::Start() {
    if (system_.AcquireSingleInstance(kInstanceLockName, lock_) == platform::LockResult::HeldElsewhere) {
        toolkit_.ShowNotice(kApplicationTitle, kAlreadyRunningText);
        return false;
    }
    app_ = std::make_unique<forms::Application>(toolkit_, system_);
    app_->Title = kApplicationTitle;
    app_->CreateForm(mainForm);
    app_->CreateForm(markerForm, options_.pacing);
    app_->CreateForm(settingsDialog);
    app_->CreateForm(aboutBox);
    app_->FormsCreated();
    return true;
}

void Program::Run() {
    app_->Run();
}

int RunQuillmark(forms::Toolkit& toolkit, platform::Platform& system, ProgramOptions options) {
    Program program(toolkit, system, options);
    if (program.Start()) program.Run();
    return 0;
}
