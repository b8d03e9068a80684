#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "forms/menu.h"
#include "forms/peers.h"
#include "forms/tray_icon.h"

namespace qt {

class QtToolkit;

// A popup menu as a QMenu. The tray icon shows it as its context menu, so that a tray host that
// draws menus itself (StatusNotifierItem) gets it too; opened that way, its choice still comes back
// through Track as on Windows.
class PopupMenuPeer final : public forms::PopupMenuPeer {
  public:
    PopupMenuPeer(QtToolkit& toolkit, forms::PopupMenu& menu);
    ~PopupMenuPeer() override;
    PopupMenuPeer(const PopupMenuPeer&) = delete;
    PopupMenuPeer& operator=(const PopupMenuPeer&) = delete;

    bool OwnedBy(const forms::Form& form) const { return &menu_.Owner() == &form; }
    QMenu& Menu() { return *qmenu_; }

    void Changed(forms::Prop /*what*/) override {}
    int Track(forms::Point at) override;

  private:
    void BuildItems();
    void Chosen(int index);

    QtToolkit& toolkit_;
    forms::PopupMenu& menu_;
    std::unique_ptr<QMenu> qmenu_;
    bool tracking_ = false;
    int chosen_ = -1;
};

class TrayIconPeer final : public forms::TrayIconPeer {
  public:
    TrayIconPeer(QtToolkit& toolkit, forms::TrayIcon& icon);
    ~TrayIconPeer() override;

    void Changed(forms::Prop /*what*/) override {}
    void Add() override;
    void Remove() override;

  private:
    void Activated(QSystemTrayIcon::ActivationReason reason);

    forms::TrayIcon& icon_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
};

}  // namespace qt
