#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace qt::gnome {

// The program's door in GNOME Shell's top bar where no tray shows its icon: the extension shows the
// program's icon there with the tray icon's menu, read from here (/Helper/Menu), and a choice comes
// back as Activate, which does what the same item does in the tray. Whether the door shows is decided
// outside (SetWanted); by default it follows whether a StatusNotifierItem host's watcher is on the
// session bus.
class TopBarDoor final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.quillmark.Menu")

  public:
    // `menu` gives the tray icon's menu (null before there is one).
    explicit TopBarDoor(std::function<QMenu*()> menu);
    bool Publish();

    // Shows or hides the door; the extension is told at once.
    void SetWanted(bool wanted);
    // Stops following the StatusNotifierItem watcher: whoever decides the door calls SetWanted.
    void DecidedElsewhere();

    // The text the top bar shows for a menu caption: the access key's "&" dropped ("&&" is one "&").
    static QString ShownCaption(const QString& caption);

  Q_SIGNALS:
    void DoorChanged(bool wanted);

  public Q_SLOTS:
    bool Wanted() const { return wanted_; }
    // The items top to bottom as "T" (ticked) or "-" (not) followed by the caption; "" for a separator.
    QStringList Items() const;
    // Does what choosing the item at that index in the tray's menu does; false for no such item.
    bool Activate(int index);

  private:
    std::function<QMenu*()> menu_;
    QDBusServiceWatcher trayWatcher_;
    bool wanted_ = false;
};

}  // namespace qt::gnome
