#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/toolkit.h"
#include "i18n/texts.h"
#include "platform/platform.h"

namespace forms {

class Form;

// The application object: title, forms, the message loop with its idle event, and the error policy
// under which every event handler runs.
class Application {
  public:
    Application(Toolkit& toolkit, platform::Platform& system);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Toolkit& Kit() { return toolkit_; }
    platform::Platform& System() { return system_; }

    std::string Title;
    // The language of every text the program shows.
    i18n::Texts Texts;
    // Called with done = true whenever the queue is empty. A handler that sets done to false is
    // called again after the pending messages, at the latest after the wait it asked for.
    std::function<void(bool& done)> OnIdle;
    // Receives every error that escapes an event handler; without it the error text is shown.
    std::function<void(const std::exception* error)> OnException;

    // Creates a form, makes the first one the main form, sets the reference and then runs the
    // form's creation handler, so that the handler can already be reached through the reference.
    template <class TForm, class... Args>
    TForm& CreateForm(TForm*& reference, Args&&... args) {
        auto form = std::make_unique<TForm>(*this, std::forward<Args>(args)...);
        TForm& created = *form;
        forms_.push_back(std::move(form));
        if (!mainForm_) mainForm_ = &created;
        reference = &created;
        RunCreated(created);
        return created;
    }
    Form* MainForm() { return mainForm_; }

    // Runs the message loop until the main form closes, then destroys the forms.
    void Run();
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // A close from outside the program (another program, the end of the session) ends it whatever is
    // open: open boxes and menus are dismissed (a question as No), no other opens after it, and the loop
    // ends as when the main form closes. Nothing unsaved is saved on the way.
    void EndNow();
    bool Ending() const { return ending_; }

    // The program says when all its forms exist. Before that, the tray icon's notifications and menu
    // commands are dropped: their handlers may reach forms that are not there yet.
    void FormsCreated() { formsCreated_ = true; }
    bool AcceptsCommands() const { return formsCreated_; }

    // For the idle handler: wait for input at most this long before the next idle call. A wait longer
    // than the toolkit can hold ends early, and the handler asks again for what is left.
    void WaitBeforeNextIdle(std::uint32_t ms) {
        idleWait_ = ms;
        idleWaitsForInput_ = false;
    }
    // For the idle handler: wait until input arrives, however long that takes.
    void WaitForInputBeforeNextIdle() {
        idleWait_.reset();
        idleWaitsForInput_ = true;
    }
    // A modal loop (a menu, a box) has ended: the key presses it took in were meant for it, such as the
    // Esc that closed it, and must not reach the poll.
    void ModalLoopEnded() { system_.TakeKeyPresses(); }

    // Runs an event handler under the error policy.
    void HandleEvent(const std::function<void()>& handler);
    // How many event handlers have run so far.
    std::uint64_t HandledEvents() const { return handledEvents_; }

    void ShowMessage(const std::string& text);
    bool AskYesNo(const std::string& title, const std::string& text);

    // One round of the loop: pending messages, then the idle event and its wait. For tests.
    void RunOneCycle();
    // Destroys the forms (their destruction handlers run), last created first.
    void DestroyForms();

  private:
    void RunCreated(Form& form);
    void Idle();

    Toolkit& toolkit_;
    platform::Platform& system_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool ending_ = false;
    bool formsCreated_ = false;
    std::optional<std::uint32_t> idleWait_;
    bool idleWaitsForInput_ = false;
    std::uint64_t handledEvents_ = 0;
};

}  // namespace forms
