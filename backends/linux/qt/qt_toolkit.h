#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/toolkit.h"

class QMenu;
class QWidget;

namespace qt {

class ChildHost;
class DoorWatch;
class FormWidget;
class PopupMenuPeer;

namespace wayland {
class Connection;
}

// The components drawn as Qt widgets, Qt's event queue as the message loop, and Qt's message boxes.
class QtToolkit final : public forms::Toolkit {
  public:
    QtToolkit();
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    std::unique_ptr<forms::FormPeer> CreateFormPeer(forms::Form& form) override;
    std::unique_ptr<forms::LabelPeer> CreateLabelPeer(forms::Label& label) override;
    std::unique_ptr<forms::Peer> CreateTrackBarPeer(forms::TrackBar& trackBar) override;
    std::unique_ptr<forms::Peer> CreateRadioGroupPeer(forms::RadioGroup& group) override;
    std::unique_ptr<forms::Peer> CreateButtonPeer(forms::Button& button) override;
    std::unique_ptr<forms::Peer> CreateImagePeer(forms::Image& image) override;
    std::unique_ptr<forms::PopupMenuPeer> CreatePopupMenuPeer(forms::PopupMenu& menu) override;
    std::unique_ptr<forms::TrayIconPeer> CreateTrayIconPeer(forms::TrayIcon& icon) override;

    void ProcessMessages() override;
    void WaitForInput(std::optional<std::uint32_t> timeoutMs) override;
    // A QTimer takes its interval as an int.
    std::uint32_t LongestWaitMs() const override { return std::numeric_limits<int>::max(); }
    void WakeUp() override;

    void ShowNotice(const std::string& title, const std::string& text) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    bool AskYesNo(const std::string& title, const std::string& text,
                  const forms::YesNoCaptions& captions) override;
    void EndModalLoops() override;

    // On a Wayland compositor with the layer shell, the marker is a layer-shell surface on this
    // connection (which must outlive the toolkit's forms) instead of a Qt window. Where the compositor
    // offers no layer shell, the marker stays a Qt window.
    void UseLayerShellMarker(wayland::Connection* connection) { layerShell_ = connection; }
    // Where something else shows the marker (a compositor's own helper), its peer comes from here.
    using MarkerPeerFactory = std::function<std::unique_ptr<forms::FormPeer>(QtToolkit&, forms::Form&)>;
    void UseMarkerPeers(MarkerPeerFactory factory) { markerPeers_ = std::move(factory); }

    // For the peers.
    FormWidget& WidgetOf(const forms::Form& form) const;
    ChildHost& HostOf(const forms::Form& form) const;
    void AddForm(FormWidget& widget);
    void RemoveForm(FormWidget& widget);
    // A form's peer that is no Qt window but hosts controls.
    void AddHost(ChildHost& host) { hosts_.push_back(&host); }
    void RemoveHost(ChildHost& host);
    void AddMenu(PopupMenuPeer& menu) { menus_.push_back(&menu); }
    void RemoveMenu(PopupMenuPeer& menu);
    // While the session is away (screen saver, lock screen) no marker is shown; it comes back after.
    bool SessionAway() const { return sessionAway_; }
    void SetSessionAway(bool away);
    // The popup menu a form owns, shown as its tray icon's context menu; null when it has none.
    QMenu* MenuOwnedBy(const forms::Form& form) const;
    // The tray icon's menu: the program's one popup menu; null before it is made.
    QMenu* TrayMenu() const;
    PopupMenuPeer* MenuPeerOwnedBy(const forms::Form& form) const;
    // Which door the tray icon takes, followed on the session bus and the X display; made on first use.
    DoorWatch& Doors();

  private:
    // The form of ours the user works in, as the parent of a box; null when none is.
    QWidget* BoxParent() const;

    MarkerPeerFactory markerPeers_;
    std::vector<FormWidget*> forms_;
    std::vector<ChildHost*> hosts_;
    wayland::Connection* layerShell_ = nullptr;
    std::vector<PopupMenuPeer*> menus_;
    QTimer wakeTimer_;
    bool sessionAway_ = false;
    std::unique_ptr<DoorWatch> doors_;
};

}  // namespace qt
