#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace qt {
class DoorWatch;
}

namespace qt::gnome {

// The program's door in GNOME Shell's top bar where no tray shows its icon: the extension shows the
// program's icon there with the tray icon's menu, read from here (/Helper/Menu), and a choice comes
// back as Activate, which does what the same item does in the tray. It shows exactly while the
// program's door is none of the trays' (Door::None), so the tray icon and it never show together.
class TopBarDoor final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.quillmark.Menu")

  public:
    // `menu` gives the tray icon's menu (null before there is one); `doors` says which door is open.
    TopBarDoor(std::function<QMenu*()> menu, DoorWatch& doors);
    ~TopBarDoor() override;
    TopBarDoor(const TopBarDoor&) = delete;
    TopBarDoor& operator=(const TopBarDoor&) = delete;
    bool Publish();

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
    // Shows or hides the door; the extension is told at once.
    void SetWanted(bool wanted);

    std::function<QMenu*()> menu_;
    DoorWatch& doors_;
    bool wanted_ = false;
    int doorKey_ = 0;
};

}  // namespace qt::gnome
