#include "forms/application.h"

#include <algorithm>

#include "forms/form.h"

namespace forms {

Application::Application(Toolkit& toolkit, platform::Platform& system) : toolkit_(toolkit), system_(system) {}

Application::~Application() {
    DestroyForms();
}

void Application::RunCreated(Form& form) {
    if (form.OnCreate) HandleEvent(form.OnCreate);
}

void Application::Run() {
    while (!terminated_) RunOneCycle();
    DestroyForms();
}

void Application::RunOneCycle() {
    toolkit_.ProcessMessages();
    if (!terminated_) Idle();
}

void Application::Idle() {
    bool done = true;
    idleWait_.reset();
    idleWaitsForInput_ = false;
    if (OnIdle) HandleEvent([&] { OnIdle(done); });
    if (terminated_) return;
    if (done || idleWaitsForInput_) {
        toolkit_.WaitForInput(std::nullopt);
    } else if (idleWait_ && *idleWait_ > 0) {
        // A longer wait than the toolkit holds ends early; the idle handler then asks for the rest.
        toolkit_.WaitForInput(std::min(*idleWait_, toolkit_.LongestWaitMs()));
    }
}

void Application::ProcessMessages() {
    toolkit_.ProcessMessages();
}

void Application::Terminate() {
    terminated_ = true;
    toolkit_.WakeUp();
}

void Application::EndNow() {
    ending_ = true;
    toolkit_.EndModalLoops();
    Terminate();
}

void Application::HandleEvent(const std::function<void()>& handler) {
    ++handledEvents_;
    try {
        handler();
    } catch (const std::exception& error) {
        if (OnException) {
            OnException(&error);
        } else {
            ShowMessage(error.what());
        }
    } catch (...) {
        if (OnException) OnException(nullptr);
    }
}

void Application::ShowMessage(const std::string& text) {
    if (ending_) return;
    toolkit_.ShowMessage(Title, text);
    ModalLoopEnded();
}

// A question that an ending dismissed counts as No: the handler that asked then saves nothing.
bool Application::AskYesNo(const std::string& title, const std::string& text) {
    if (ending_) return false;
    const bool yes = toolkit_.AskYesNo(
        title, text, {Texts.Get(i18n::TextId::AnswerYes), Texts.Get(i18n::TextId::AnswerNo)});
    ModalLoopEnded();
    return yes && !ending_;
}

void Application::DestroyForms() {
    while (!forms_.empty()) {
        std::unique_ptr<Form> form = std::move(forms_.back());
        forms_.pop_back();
        if (form->OnDestroy) HandleEvent(form->OnDestroy);
        if (form.get() == mainForm_) mainForm_ = nullptr;
    }
}

}  // namespace forms
