/*
 * Starts one run: picks the language and takes the single-instance lock, and only then creates the
 * application and its four forms. It tears them down and clears the global form pointers when the
 * Program is destroyed.
 */
#include "app/program.h"

#include "about/about_box.h"
#include "app/main_form.h"
#include "i18n/language_rule.h"
#include "settings/settings_dialog.h"
#include "settings/settings_file.h"

Program::Program(forms::Toolkit& toolkit, platform::Platform& system, ProgramOptions options)
    : toolkit_(toolkit), system_(system), options_(options) {}

Program::~Program() {
    // Nothing to tear down when Start never created the application.
    if (!app_) return;
    app_->DestroyForms();
    // The pointers are cleared after the forms are destroyed, so none is left pointing at a
    // destroyed form.
    mainForm = nullptr;
    markerForm = nullptr;
    settingsDialog = nullptr;
    aboutBox = nullptr;
}

i18n::Texts ChooseTexts(platform::Platform& system) {
    std::string override;
    try {
        override = settings::ReadLanguageOverride(system, settings::ComputeDataDir(system));
    } catch (...) {
        // A file that cannot be read sets no language; the system's holds.
    }
    const std::vector<std::string> preferences = i18n::WithOverride(override, system.PreferredLanguages());
    return i18n::Texts(i18n::ChooseLanguage(preferences, i18n::CatalogueLanguages()));
}

bool Program::Start() {
    // The texts come first so that the notice for a held lock is already in the chosen language.
    const i18n::Texts texts = ChooseTexts(system_);
    const platform::LockResult lock = system_.AcquireSingleInstance(kInstanceLockName, lock_);
    if (lock != platform::LockResult::Acquired) {
        const i18n::TextId why = lock == platform::LockResult::HeldElsewhere ? i18n::TextId::AlreadyRunning
                                                                             : i18n::TextId::ServiceNameTaken;
        toolkit_.ShowNotice(texts.Get(i18n::TextId::ProductName), texts.Get(why));
        return false;
    }
    app_ = std::make_unique<forms::Application>(toolkit_, system_);
    app_->Texts = texts;
    app_->Title = texts.Get(i18n::TextId::ProductName);
    // The main form is created first, and the marker form receives the pacing option.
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
    // Returns 0 whether or not another copy was running.
    return 0;
}
