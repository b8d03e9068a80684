#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "backends/linux/qt/door_rules.h"
#include "backends/linux/qt/status_notifier_item.h"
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
    const forms::PopupMenu& Source() const { return menu_; }
    // A choice made in a menu drawn elsewhere (by a tray host): runs the item's click.
    void Choose(int index) { Chosen(index); }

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

// The icon at the one door there is (DoorWatch): a StatusNotifierItem of the program's own where a
// watcher is on the session bus, Qt's tray icon docked in an XEmbed tray where only that is there, and
// nothing where neither is. Qt's tray icon is made the first time an XEmbed tray is the door: Qt looks
// for a watcher once, when its first tray icon is made, and would otherwise keep a StatusNotifierItem
// of its own that no XEmbed tray can take.
class TrayIconPeer final : public forms::TrayIconPeer {
  public:
    TrayIconPeer(QtToolkit& toolkit, forms::TrayIcon& icon);
    ~TrayIconPeer() override;
    TrayIconPeer(const TrayIconPeer&) = delete;
    TrayIconPeer& operator=(const TrayIconPeer&) = delete;

    void Changed(forms::Prop /*what*/) override {}
    void Add() override;
    void Remove() override;

  private:
    void Follow(Door door);
    void ShowXEmbedIcon();
    void Activated(QSystemTrayIcon::ActivationReason reason);

    QtToolkit& toolkit_;
    forms::TrayIcon& icon_;
    StatusNotifierItem item_;
    std::unique_ptr<QSystemTrayIcon> xembedIcon_;
    int doorKey_;
    bool added_ = false;
};

}  // namespace qt
