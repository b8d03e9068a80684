/*
 * Declares the peer of a horizontal trackbar. It writes the component's range, position, bounds
 * and visibility into a common-controls window. It hears the form's scroll and custom-draw reports
 * through `ChildNotifications`.
 */
#pragma once

#include "backends/win32/base/gdi_objects.h"
#include "backends/win32/peers/peer_form.h"
#include "forms/controls.h"
#include "forms/peers.h"

namespace win32 {

// A horizontal common-controls trackbar with a tick per value along its bottom edge.
class TrackBarPeer final : public forms::Peer, private ChildNotifications {
  public:
    TrackBarPeer(FormWindow& parent, forms::TrackBar& trackBar);
    ~TrackBarPeer() override;
    TrackBarPeer(const TrackBarPeer&) = delete;
    TrackBarPeer& operator=(const TrackBarPeer&) = delete;

    void Changed(forms::Prop what) override;

  private:
    HWND Handle() const { return window_.get(); }
    void ApplyDesign();
    void FitThumb();
    void ShowPosition();

    void OnHorizontalScroll(HWND control, int code) override;
    LRESULT OnNotify(const NMHDR& header) override;
    forms::Color TextColor() const override;

    FormWindow& parent_;
    forms::TrackBar& trackBar_;
    UniqueWindow window_;
    // This is true only while `ShowPosition` sets the control's position, so `OnHorizontalScroll`
    // ignores any report made during that call.
    bool settingPosition_ = false;
};

}  // namespace win32
