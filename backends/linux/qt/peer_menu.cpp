#include "backends/linux/qt/peer_menu.h"

#include <QEventLoop>
#include <QTimer>

#include "backends/linux/qt/door_watch.h"
#include "backends/linux/qt/qt_toolkit.h"
#include "forms/application.h"
#include "forms/form.h"

namespace qt {

PopupMenuPeer::PopupMenuPeer(QtToolkit& toolkit, forms::PopupMenu& menu)
    : toolkit_(toolkit), menu_(menu), qmenu_(std::make_unique<QMenu>()) {
    // The items are read afresh each time the menu opens, however it is opened. A tray host that
    // draws the menu itself (StatusNotifierItem, as in XFCE's panel) reads them before it opens it,
    // and opens nothing of an empty menu, so they are there from the start too.
    QObject::connect(qmenu_.get(), &QMenu::aboutToShow, [this] { BuildItems(); });
    BuildItems();
    toolkit_.AddMenu(*this);
}

PopupMenuPeer::~PopupMenuPeer() {
    toolkit_.RemoveMenu(*this);
}

// Check marks as on Windows: checkable actions outside any exclusive group draw a tick, not a bullet.
void PopupMenuPeer::BuildItems() {
    qmenu_->clear();
    const auto& items = menu_.Items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const forms::MenuItem& item = *items[index];
        if (item.IsSeparator()) {
            qmenu_->addSeparator();
            continue;
        }
        QAction* action = qmenu_->addAction(QString::fromStdString(item.Caption()));
        action->setCheckable(item.Checked());
        action->setChecked(item.Checked());
        QObject::connect(action, &QAction::triggered, [this, index] { Chosen(static_cast<int>(index)); });
    }
}

// Inside Track the choice is returned; a host that drew the menu on its own has no Track waiting,
// so the item's click runs here, under the application's error policy.
void PopupMenuPeer::Chosen(int index) {
    if (tracking_) {
        chosen_ = index;
        return;
    }
    forms::MenuItem& item = *menu_.Items()[static_cast<std::size_t>(index)];
    if (item.OnClick) menu_.Owner().App().HandleEvent(item.OnClick);
}

// Modal until the menu closes. The tray host may have opened it already (a right click on an
// XEmbed icon does); then this waits for that one.
int PopupMenuPeer::Track(forms::Point at) {
    tracking_ = true;
    chosen_ = -1;
    QEventLoop loop;
    // Qt emits the chosen action's trigger after the menu has hidden, in the same turn of the loop.
    const auto closed = QObject::connect(qmenu_.get(), &QMenu::aboutToHide,
                                         [&loop] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
    if (!qmenu_->isVisible()) qmenu_->popup(QPoint(at.x, at.y));
    if (qmenu_->isVisible()) loop.exec();
    QObject::disconnect(closed);
    tracking_ = false;
    return chosen_;
}

TrayIconPeer::TrayIconPeer(QtToolkit& toolkit, forms::TrayIcon& icon)
    : toolkit_(toolkit),
      icon_(icon),
      item_(QDBusConnection::sessionBus(), icon, toolkit.MenuPeerOwnedBy(icon.Owner())),
      doorKey_(toolkit.Doors().Listen([this](Door door) { Follow(door); })) {}

TrayIconPeer::~TrayIconPeer() {
    toolkit_.Doors().Forget(doorKey_);
}

void TrayIconPeer::Add() {
    added_ = true;
    Follow(toolkit_.Doors().Current());
}

void TrayIconPeer::Remove() {
    added_ = false;
    Follow(Door::None);
}

// The door left is closed before the new one opens: never two icons at once.
void TrayIconPeer::Follow(Door door) {
    if (!added_) door = Door::None;
    if (door != Door::XEmbedTray && xembedIcon_) xembedIcon_->hide();
    if (door != Door::StatusNotifierHost) item_.Hide();
    if (door == Door::StatusNotifierHost) item_.Show();
    if (door == Door::XEmbedTray) ShowXEmbedIcon();
}

void TrayIconPeer::ShowXEmbedIcon() {
    if (!xembedIcon_) {
        xembedIcon_ = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/quillmark.ico")));
        xembedIcon_->setToolTip(QString::fromStdString(icon_.Tip()));
        if (QMenu* menu = toolkit_.MenuOwnedBy(icon_.Owner())) xembedIcon_->setContextMenu(menu);
        QObject::connect(xembedIcon_.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
    }
    xembedIcon_->show();
}

// X11 tray hosts report a button when it goes down; the program reads it as the button's release,
// which is when Windows reports it.
void TrayIconPeer::Activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            icon_.UserEvent(forms::TrayEvent::LeftUp);
            break;
        case QSystemTrayIcon::Context:
            icon_.UserEvent(forms::TrayEvent::RightUp);
            break;
        default:
            break;
    }
}

}  // namespace qt
