/*
 * Registers the tray and menu structures with QtDBus and converts each one to and from a D-Bus
 * structure, field by field in the order its signature gives. A QDBusArgument carries no field
 * names, so each type's write and read operators must list the same fields in the same order. Menu
 * layouts nest: on the way out each child is wrapped in a variant and written through the same
 * operator, and on the way in it is unwrapped and read through it again.
 */
#include "backends/linux/qt/dbus_tray_types.h"

#include <QDBusMetaType>

namespace qt {

// QtDBus needs a type registered, together with its two operators, before it can send or receive
// it. The list aliases are registered separately because each list is a type of its own, and their
// elements go through the element operators below.
void RegisterDBusTrayTypes() {
    qDBusRegisterMetaType<DBusImage>();
    qDBusRegisterMetaType<DBusImages>();
    qDBusRegisterMetaType<DBusToolTip>();
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItems>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEvents>();
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusImage& image) {
    out.beginStructure();
    out << image.width << image.height << image.argb;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusImage& image) {
    in.beginStructure();
    in >> image.width >> image.height >> image.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusToolTip& tip) {
    out.beginStructure();
    out << tip.iconName << tip.images << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusToolTip& tip) {
    in.beginStructure();
    in >> tip.iconName >> tip.images >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

// The children are variants, so that the layout's signature stays finite however deep it goes.
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuLayout& layout) {
    out.beginStructure();
    out << layout.id << layout.properties;
    // The element type is given explicitly so that an empty child list still goes out with the
    // signature av.
    out.beginArray(qMetaTypeId<QDBusVariant>());
    // QtDBus can marshal the variant's content only because DBusMenuLayout is registered, and it
    // does so by calling this operator again for each level.
    for (const DBusMenuLayout& child : layout.children) out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuLayout& layout) {
    in.beginStructure();
    in >> layout.id >> layout.properties;
    // Clearing first means a layout that is read again does not keep the children it had before.
    layout.children.clear();
    in.beginArray();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        DBusMenuLayout childLayout;
        const QVariant value = child.variant();
        // A received variant holding a structure arrives as a QDBusArgument that has not been read
        // yet. A child that cannot be converted is still pushed, empty with id 0, so the number of
        // children stays the same.
        if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> childLayout;
        layout.children.push_back(std::move(childLayout));
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItem& item) {
    out.beginStructure();
    out << item.id << item.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItem& item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItemKeys& keys) {
    out.beginStructure();
    out << keys.id << keys.names;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItemKeys& keys) {
    in.beginStructure();
    in >> keys.id >> keys.names;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuEvent& event) {
    out.beginStructure();
    // Timestamp last, after the variant, matching (isvu).
    out << event.id << event.eventId << event.data << event.timestamp;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuEvent& event) {
    in.beginStructure();
    in >> event.id >> event.eventId >> event.data >> event.timestamp;
    in.endStructure();
    return in;
}

}  // namespace qt
