#include "app/program.h"

#include "about/Unit5.h"
#include "app/Unit3.h"
#include "settings/Unit4.h"

Program::Program(forms::Toolkit& toolkit, platform::Platform& system, ProgramOptions options)
    : toolkit_(toolkit), system_(system), options_(options) {}

Program::~Program() {
    if (!app_) return;
    app_->DestroyForms();
    Form1 = nullptr;
    Form2 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
}

bool Program::Start() {
    if (system_.AcquireSingleInstance(kInstanceLockName, lock_) == platform::LockResult::HeldElsewhere) {
        toolkit_.ShowNotice(kApplicationTitle, kAlreadyRunningText);
        return false;
    }
    app_ = std::make_unique<forms::Application>(toolkit_, system_);
    app_->Title = kApplicationTitle;
    app_->CreateForm(Form1);
    app_->CreateForm(Form2, options_.pacing);
    app_->CreateForm(Form4);
    app_->CreateForm(Form5);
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
