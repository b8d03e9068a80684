/*
 * Exposes the tray icon's menu on the session bus for the GNOME Shell extension's top-bar button.
 * Wanted and DoorChanged say whether the button should show, Items lists the menu, and Activate
 * runs an item. wanted_ follows the DoorWatch through the listener registered in the constructor
 * and removed in the destructor.
 */
#include "backends/linux/helper/gnome/top_bar_door.h"

#include <QAction>
#include <QDBusConnection>
#include <QMenu>

#include "backends/linux/qt/door_watch.h"

namespace qt::gnome {

TopBarDoor::TopBarDoor(std::function<QMenu*()> menu, DoorWatch& doors)
    : menu_(std::move(menu)),
      doors_(doors),
      wanted_(doors.Current() == Door::None),
      doorKey_(doors.Listen([this](Door door) { SetWanted(door == Door::None); })) {}

TopBarDoor::~TopBarDoor() {
    doors_.Forget(doorKey_);
}

bool TopBarDoor::Publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/Helper/Menu"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

void TopBarDoor::SetWanted(bool wanted) {
    if (wanted == wanted_) return;
    wanted_ = wanted;
    Q_EMIT DoorChanged(wanted);
}

QString TopBarDoor::ShownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&Save" keeps one '&' and gives "&Save", "Save &as" gives "Save as", and a trailing '&'
        // is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

QStringList TopBarDoor::Items() const {
    QStringList items;
    QMenu* menu = menu_();
    if (!menu) return items;
    // The menu reads its items afresh each time it opens (captions and ticks may have changed).
    Q_EMIT menu->aboutToShow();
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            items.push_back(QString());
            continue;
        }
        items.push_back((action->isChecked() ? QStringLiteral("T") : QStringLiteral("-")) +
                        ShownCaption(action->text()));
    }
    return items;
}

bool TopBarDoor::Activate(int index) {
    QMenu* menu = menu_();
    if (!menu || index < 0) return false;
    const QList<QAction*> actions = menu->actions();
    if (index >= actions.size() || actions[index]->isSeparator()) return false;
    // After the reply: the item may open a modal dialog or end the program.
    QAction* action = actions[index];
    // Queued, so the D-Bus reply goes out before the action runs.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    return true;
}

}  // namespace qt::gnome
