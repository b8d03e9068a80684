#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "backends/linux/qt/dbus_tray_types.h"
#include "forms/tray_icon.h"

namespace qt {

class PopupMenuPeer;

// The tray menu as com.canonical.dbusmenu, for a host that draws it itself: the items in the menu's
// order under the root 0, read afresh whenever a host is about to show them and after each choice,
// and a new layout revision announced when they changed (a tick, a caption that names new seconds).
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

  public:
    DBusMenuAdaptor(QObject* exported, PopupMenuPeer* menu);

    uint Version() const { return 3; }
    QString TextDirection() const { return QStringLiteral("ltr"); }
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

  public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   qt::DBusMenuLayout& layout);
    QList<qt::DBusMenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<qt::DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

  Q_SIGNALS:
    void ItemsPropertiesUpdated(const QList<qt::DBusMenuItem>& updatedProps,
                                const QList<qt::DBusMenuItemKeys>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

  private:
    struct Row {
        std::string caption;
        bool checked;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> Rows() const;
    QVariantMap Properties(int id) const;
    std::optional<std::size_t> IndexOf(int id) const;
    // Reads the items again; announces and returns true when they differ from those last sent.
    bool Refresh();

    PopupMenuPeer* menu_;
    std::vector<Row> sent_;
    std::vector<int> ids_;  // the id of each row of sent_
    int nextId_ = 1;
    uint revision_ = 0;
};

// The program's icon as a StatusNotifierItem: the host draws it (by name from the installed icon theme
// where there is one, else from the pixels), shows the tool tip, draws the exported menu on a right
// click and calls Activate on a left click, which reaches the tray icon as on every other door.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(QList<qt::DBusImage> IconPixmap READ IconPixmap)
    Q_PROPERTY(QString IconThemePath READ IconThemePath)
    Q_PROPERTY(QString OverlayIconName READ NoName)
    Q_PROPERTY(QList<qt::DBusImage> OverlayIconPixmap READ NoImages)
    Q_PROPERTY(QString AttentionIconName READ NoName)
    Q_PROPERTY(QList<qt::DBusImage> AttentionIconPixmap READ NoImages)
    Q_PROPERTY(QString AttentionMovieName READ NoName)
    Q_PROPERTY(qt::DBusToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)

  public:
    StatusNotifierItemAdaptor(QObject* exported, forms::TrayIcon& icon);

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QStringLiteral("quillmark"); }
    QString Title() const { return title_; }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString IconName() const { return iconName_; }
    QList<qt::DBusImage> IconPixmap() const { return images_; }
    QString IconThemePath() const { return iconThemePath_; }
    QString NoName() const { return {}; }
    QList<qt::DBusImage> NoImages() const { return {}; }
    qt::DBusToolTip ToolTip() const { return {QString(), {}, title_, QString()}; }
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const;

  public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

  Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewMenu();
    void NewToolTip();
    void NewStatus(const QString& status);

  private:
    void Report(forms::TrayEvent event);

    forms::TrayIcon& icon_;
    QString title_;
    QString iconName_;
    QString iconThemePath_;
    QList<qt::DBusImage> images_;
};

// The item and its menu on the session bus. Shown, it holds a name of its own there and registers it
// with the watcher (again whenever told: a restarted panel's watcher knows nothing of it); hidden, it
// gives the name back, and the watcher drops the item. The menu stays exported while the program
// runs, so that whoever shows the program's menu elsewhere reads the same items.
class StatusNotifierItem {
  public:
    StatusNotifierItem(QDBusConnection bus, forms::TrayIcon& icon, PopupMenuPeer* menu);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    void Show();
    void Hide();

  private:
    QDBusConnection bus_;
    QString service_;
    QObject item_;
    QObject menu_;
    bool named_ = false;
};

// Where the menu is exported on the program's connection to the session bus.
inline constexpr char kDBusMenuPath[] = "/MenuBar";

}  // namespace qt
