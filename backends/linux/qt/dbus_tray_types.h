#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace qt {

// The structures a StatusNotifierItem and its exported menu (com.canonical.dbusmenu) send, with their
// D-Bus signatures.

// (iiay): an icon image, ARGB32 in network byte order.
struct DBusImage {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using DBusImages = QList<DBusImage>;

// (sa(iiay)ss): a tool tip.
struct DBusToolTip {
    QString iconName;
    DBusImages images;
    QString title;
    QString text;
};

// (ia{sv}av): a menu item with its properties and, each in a variant, its children.
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    std::vector<DBusMenuLayout> children;
};

// (ia{sv}): the properties of one item.
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;

// (ias): property names of one item.
struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// (isvu): an event on an item ("clicked", "opened"...).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

// Makes the types above known to QtDBus; call before any of them crosses the bus.
void RegisterDBusTrayTypes();

QDBusArgument& operator<<(QDBusArgument& out, const DBusImage& image);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusImage& image);
QDBusArgument& operator<<(QDBusArgument& out, const DBusToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusToolTip& tip);
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuEvent& event);

}  // namespace qt

Q_DECLARE_METATYPE(qt::DBusImage)
Q_DECLARE_METATYPE(qt::DBusToolTip)
Q_DECLARE_METATYPE(qt::DBusMenuLayout)
Q_DECLARE_METATYPE(qt::DBusMenuItem)
Q_DECLARE_METATYPE(qt::DBusMenuItemKeys)
Q_DECLARE_METATYPE(qt::DBusMenuEvent)
