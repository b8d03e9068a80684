#pragma once

#include "backends/win32/base/gdi_objects.h"
#include "backends/win32/peers/peer_form.h"
#include "forms/controls.h"
#include "forms/peers.h"

namespace win32 {

// A push button. It is never the form's default button: Enter presses it only while it has the focus.
class ButtonPeer final : public forms::Peer, private ChildNotifications {
  public:
    ButtonPeer(FormWindow& parent, forms::Button& button);
    ~ButtonPeer() override;
    ButtonPeer(const ButtonPeer&) = delete;
    ButtonPeer& operator=(const ButtonPeer&) = delete;

    void Changed(forms::Prop what) override;

  private:
    HWND Handle() const { return window_.get(); }

    void OnCommand(HWND control, UINT code) override;
    forms::Color TextColor() const override;

    FormWindow& parent_;
    forms::Button& button_;
    UniqueWindow window_;
};

}  // namespace win32
