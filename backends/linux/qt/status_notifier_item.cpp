#include "backends/linux/qt/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QtEndian>
#include <algorithm>

#include "backends/linux/qt/door_rules.h"
#include "backends/linux/qt/peer_menu.h"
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
    : QDBusAbstractAdaptor(exported), menu_(menu) {
    Refresh();
}

std::vector<DBusMenuAdaptor::Row> DBusMenuAdaptor::Rows() const {
    std::vector<Row> rows;
    if (!menu_) return rows;
    for (const forms::MenuItem* item : menu_->Source().Items())
        rows.push_back({item->Caption(), item->Checked()});
    return rows;
}

std::optional<std::size_t> DBusMenuAdaptor::IndexOf(int id) const {
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found == ids_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - ids_.begin());
}

// Ticks as in the menu the program draws itself: only a checked item is a toggle.
QVariantMap DBusMenuAdaptor::Properties(int id) const {
    const std::optional<std::size_t> index = IndexOf(id);
    if (!index) return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    const Row& row = sent_[*index];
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

// Hosts keep the items they were sent and merge what changes into them, so an item that is a toggle
// once stays one there. An item that changed is sent as a new one, under a new id, as a new layout
// revision: the host then draws it afresh.
bool DBusMenuAdaptor::Refresh() {
    std::vector<Row> rows = Rows();
    if (revision_ != 0 && rows == sent_) return false;
    if (rows.size() != sent_.size()) ids_.assign(rows.size(), 0);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (ids_[index] == 0 || !(rows[index] == sent_[index])) ids_[index] = nextId_++;
    }
    sent_ = std::move(rows);
    ++revision_;
    Q_EMIT LayoutUpdated(revision_, 0);
    return true;
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& /*propertyNames*/,
                                DBusMenuLayout& layout) {
    Refresh();
    if (!IndexOf(parentId)) parentId = 0;
    layout = {parentId, Properties(parentId), {}};
    if (parentId == 0 && recursionDepth != 0) {
        for (const int id : ids_) layout.children.push_back({id, Properties(id), {}});
    }
    return revision_;
}

QList<DBusMenuItem> DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                        const QStringList& /*propertyNames*/) {
    QList<DBusMenuItem> items;
    for (const int id : ids) {
        if (id == 0 || IndexOf(id)) items.push_back({id, Properties(id)});
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    return QDBusVariant(Properties(id).value(name));
}

// The choice runs once the host has its answer: it may open a dialog or a box, or end the program.
void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant& /*data*/,
                            uint /*timestamp*/) {
    const std::optional<std::size_t> index = IndexOf(id);
    if (eventId != QStringLiteral("clicked") || !index || !menu_) return;
    QTimer::singleShot(0, this, [this, index] {
        menu_->Choose(static_cast<int>(*index));
        Refresh();
    });
}

QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events) {
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (IndexOf(event.id))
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
        if (id != 0 && !IndexOf(id))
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
