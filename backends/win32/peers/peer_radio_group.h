#pragma once

#include <vector>

#include "backends/win32/base/gdi_objects.h"
#include "backends/win32/peers/peer_form.h"
#include "forms/controls.h"
#include "forms/peers.h"

namespace win32 {

// A group box with its caption and one auto radio button per item. The buttons are children of the form,
// next to the box, so that their clicks and the dialog keys reach the form.
class RadioGroupPeer final : public forms::Peer, private ChildNotifications {
  public:
    RadioGroupPeer(FormWindow& parent, forms::RadioGroup& group);
    ~RadioGroupPeer() override;
    RadioGroupPeer(const RadioGroupPeer&) = delete;
    RadioGroupPeer& operator=(const RadioGroupPeer&) = delete;

    void Changed(forms::Prop what) override;

  private:
    void CreateButtons(DWORD visible);
    int CaptionHeight() const;
    void Layout();
    void ShowVisible();
    void ShowChecked();
    void Repaint();

    void OnCommand(HWND control, UINT code) override;
    forms::Color TextColor() const override;

    FormWindow& parent_;
    forms::RadioGroup& group_;
    UniqueWindow box_;
    std::vector<UniqueWindow> buttons_;
};

}  // namespace win32
