#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/peers.h"

namespace forms {

class Form;
class Label;
class TrackBar;
class RadioGroup;
class Button;
class Image;
class PopupMenu;
class TrayIcon;

struct YesNoCaptions {
    std::string yes;
    std::string no;
};

// A backend's window system: peers for the components, the message queue and the standard boxes.
class Toolkit {
  public:
    virtual ~Toolkit() = default;

    virtual std::unique_ptr<FormPeer> CreateFormPeer(Form& form) = 0;
    virtual std::unique_ptr<LabelPeer> CreateLabelPeer(Label& label) = 0;
    virtual std::unique_ptr<Peer> CreateTrackBarPeer(TrackBar& trackBar) = 0;
    virtual std::unique_ptr<Peer> CreateRadioGroupPeer(RadioGroup& group) = 0;
    virtual std::unique_ptr<Peer> CreateButtonPeer(Button& button) = 0;
    virtual std::unique_ptr<Peer> CreateImagePeer(Image& image) = 0;
    virtual std::unique_ptr<PopupMenuPeer> CreatePopupMenuPeer(PopupMenu& menu) = 0;
    virtual std::unique_ptr<TrayIconPeer> CreateTrayIconPeer(TrayIcon& icon) = 0;

    // Dispatches every pending message, then returns.
    virtual void ProcessMessages() = 0;
    // Sleeps until input arrives or the time is up (no time: until input arrives).
    virtual void WaitForInput(std::optional<std::uint32_t> timeoutMs) = 0;
    // The longest time WaitForInput can be given; a longer wait is made of several.
    virtual std::uint32_t LongestWaitMs() const = 0;
    // Wakes a waiting loop so that it looks at the application's state again.
    virtual void WakeUp() = 0;

    // Modal boxes.
    virtual void ShowNotice(const std::string& title, const std::string& text) = 0;   // information icon
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;  // no icon, OK
    // A question with a yes (the default) and a no button; true for yes. A backend whose system draws
    // the buttons in its own language keeps them; the others use the captions given.
    virtual bool AskYesNo(const std::string& title, const std::string& text,
                          const YesNoCaptions& captions) = 0;
    // Ends every modal box and popup menu that is open now, as No, Cancel or dismissed: the calls that
    // opened them return. Called while one of them runs its own loop.
    virtual void EndModalLoops() = 0;
};

}  // namespace forms
