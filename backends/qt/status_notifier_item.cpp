#include "backends/qt/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <utility>

#include "backends/qt/door_rules.h"
#include "backends/qt/peer_menu.h"
#include "forms/menu.h"

namespace qt {

namespace {

// The sizes hosts draw at: panels 16 to 32 pixels high, at scale 1 and 2.
constexpr int kImageSizes[] = {16, 22, 24, 32, 48, 64};

QList<DBusImage> IconImages(const QIcon& icon) {
    QList<DBusImage> images;
    for (const int size : kImageSizes) {
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        DBusImage out{image.width(), image.height(), {}};
        out.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* to = reinterpret_cast<quint32*>(out.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) *to++ = qToBigEndian(row[x]);
        }
        images.push_back(std::move(out));
    }
    return images;
}

// The icon theme folder installed beside the program (<prefix>/share/icons), when it holds the
// program's icon: hosts then draw it from the theme, sharp at every size. Empty in a build folder.
QString InstalledIconThemePath() {
    const QString icons = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons");
    if (!QFileInfo::exists(icons + QStringLiteral("/hicolor/48x48/apps/quillmark.png"))) return {};
    return QFileInfo(icons).canonicalFilePath();
}

}  // namespace

DBusMenuAdaptor::DBusMenuAdaptor(QObject* exported, PopupMenuPeer* menu)
    : QDBusAbstractAdaptor(exported), menu_(menu), sent_(Rows()) {}

std::vector<DBusMenuAdaptor::Row> DBusMenuAdaptor::Rows() const {
    std::vector<Row> rows;
    if (!menu_) return rows;
    for (const forms::MenuItem* item : menu_->Source().Items()) rows.push_back({item->Caption(), item->Checked()});
    return rows;
}

bool DBusMenuAdaptor::KnownId(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) <= sent_.size();
}

// Ticks as in the menu the program draws itself: only a checked item is a toggle.
QVariantMap DBusMenuAdaptor::Properties(int id) const {
    if (id == 0) return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    const Row& row = sent_[static_cast<std::size_t>(id - 1)];
    if (row.caption == "-") return {{QStringLiteral("type"), QStringLiteral("separator")}};
    QVariantMap properties{{QStringLiteral("label"), QString::fromStdString(DBusMenuLabel(row.caption))},
                           {QStringLiteral("enabled"), true},
                           {QStringLiteral("visible"), true}};
    if (row.checked) {
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), 1);
    }
    return properties;
}

// Hosts keep what they were sent: a new layout revision makes them read the items again, and the
// changed properties are sent along, with the tick's properties named as removed where an item lost
// its tick (a host that only merges properties would keep it otherwise).
bool DBusMenuAdaptor::Refresh() {
    std::vector<Row> rows = Rows();
    if (rows == sent_) return false;
    const std::vector<Row> before = std::exchange(sent_, std::move(rows));
    QList<DBusMenuItem> updated;
    QList<DBusMenuItemKeys> removed;
    for (std::size_t index = 0; index < sent_.size() && index < before.size(); ++index) {
        if (sent_[index] == before[index]) continue;
        const int id = static_cast<int>(index) + 1;
        updated.push_back({id, Properties(id)});
        if (before[index].checked && !sent_[index].checked)
            removed.push_back({id, {QStringLiteral("toggle-type"), QStringLiteral("toggle-state")}});
    }
    ++revision_;
    if (!updated.isEmpty()) Q_EMIT ItemsPropertiesUpdated(updated, removed);
    Q_EMIT LayoutUpdated(revision_, 0);
    return true;
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& /*propertyNames*/,
                                DBusMenuLayout& layout) {
    Refresh();
    if (!KnownId(parentId)) parentId = 0;
    layout = {parentId, Properties(parentId), {}};
    if (parentId == 0 && recursionDepth != 0) {
        for (int id = 1; KnownId(id); ++id) layout.children.push_back({id, Properties(id), {}});
    }
    return revision_;
}

QList<DBusMenuItem> DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                        const QStringList& /*propertyNames*/) {
    QList<DBusMenuItem> items;
    for (const int id : ids) {
        if (KnownId(id)) items.push_back({id, Properties(id)});
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    return QDBusVariant(KnownId(id) ? Properties(id).value(name) : QVariant());
}

// The choice runs once the host has its answer: it may open a dialog or a box, or end the program.
void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant& /*data*/, uint /*timestamp*/) {
    if (eventId != QStringLiteral("clicked") || id <= 0 || !KnownId(id) || !menu_) return;
    QTimer::singleShot(0, this, [this, id] {
        menu_->Choose(id - 1);
        Refresh();
    });
}

QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events) {
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (KnownId(event.id))
            Event(event.id, event.eventId, event.data, event.timestamp);
        else
            unknown.push_back(event.id);
    }
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int /*id*/) {
    return Refresh();
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    const bool changed = Refresh();
    QList<int> updates;
    for (const int id : ids) {
        if (!KnownId(id))
            idErrors.push_back(id);
        else if (changed)
            updates.push_back(id);
    }
    return updates;
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(QObject* exported, forms::TrayIcon& icon)
    : QDBusAbstractAdaptor(exported),
      icon_(icon),
      title_(QString::fromStdString(icon.Tip())),
      iconThemePath_(InstalledIconThemePath()),
      images_(IconImages(QIcon(QStringLiteral(":/quillmark.ico")))) {
    if (!iconThemePath_.isEmpty()) iconName_ = QStringLiteral("quillmark");
}

QDBusObjectPath StatusNotifierItemAdaptor::Menu() const {
    return QDBusObjectPath(QString::fromLatin1(kDBusMenuPath));
}

// Reported once the host has its answer: the right button's menu, drawn by the program where the
// host draws none, waits until it closes.
void StatusNotifierItemAdaptor::Report(forms::TrayEvent event) {
    QTimer::singleShot(0, this, [this, event] { icon_.UserEvent(event); });
}

void StatusNotifierItemAdaptor::Activate(int /*x*/, int /*y*/) {
    Report(forms::TrayEvent::LeftUp);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int /*x*/, int /*y*/) {
    Report(forms::TrayEvent::Other);
}

void StatusNotifierItemAdaptor::ContextMenu(int /*x*/, int /*y*/) {
    Report(forms::TrayEvent::RightUp);
}

void StatusNotifierItemAdaptor::Scroll(int /*delta*/, const QString& /*orientation*/) {}

namespace {
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, forms::TrayIcon& icon, PopupMenuPeer* menu)
    : bus_(std::move(bus)),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid())) {
    RegisterDBusTrayTypes();
    new StatusNotifierItemAdaptor(&item_, icon);
    new DBusMenuAdaptor(&menu_, menu);
    bus_.registerObject(kItemPath, &item_, QDBusConnection::ExportAdaptors);
    bus_.registerObject(QString::fromLatin1(kDBusMenuPath), &menu_, QDBusConnection::ExportAdaptors);
}

StatusNotifierItem::~StatusNotifierItem() {
    Hide();
    bus_.unregisterObject(QString::fromLatin1(kDBusMenuPath));
    bus_.unregisterObject(kItemPath);
}

void StatusNotifierItem::Show() {
    if (!bus_.isConnected()) return;
    if (!named_) named_ = bus_.registerService(service_);
    if (!named_) return;
    bus_.send(QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                             QStringLiteral("/StatusNotifierWatcher"),
                                             QStringLiteral("org.kde.StatusNotifierWatcher"),
                                             QStringLiteral("RegisterStatusNotifierItem"))
                  << service_);
}

void StatusNotifierItem::Hide() {
    if (!named_) return;
    bus_.unregisterService(service_);
    named_ = false;
}

}  // namespace qt
