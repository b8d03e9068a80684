#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <functional>
#include <map>

#include "backends/linux/qt/door_rules.h"
#include "backends/linux/x11/tray_selection_watch.h"

namespace qt {

// Which door the program's icon takes now (ChooseDoor), followed as hosts come and go: the
// StatusNotifierItem watcher on the session bus and the XEmbed tray on the X display. Whoever shows
// a door listens here: the tray icon takes the first two, and where neither is there (Door::None)
// another door, such as a helper's icon in a shell's top bar, can stand in.
class DoorWatch {
  public:
    explicit DoorWatch(QDBusConnection bus);
    DoorWatch(const DoorWatch&) = delete;
    DoorWatch& operator=(const DoorWatch&) = delete;

    Door Current() const { return ChooseDoor(watcherOnBus_, tray_.Present()); }

    // The listener runs at every change of door, and also when another watcher took the bus's
    // watcher name (a panel restarted: its items must register again). Returns a key for Forget.
    int Listen(std::function<void(Door door)> listener);
    void Forget(int key) { listeners_.erase(key); }

  private:
    void WatcherChanged(bool onBus);
    void Settled();
    void Tell();

    QDBusServiceWatcher busWatch_;
    bool watcherOnBus_ = false;
    TraySelectionWatch tray_;
    Door told_ = Door::None;  // the door last told to the listeners
    bool watcherChanged_ = false;
    // A panel that ends takes its watcher and its tray away one after the other: the door is decided
    // once both have settled, not in between, where the icon would dock in a tray that is going.
    QTimer settle_;
    std::map<int, std::function<void(Door door)>> listeners_;
    int nextKey_ = 0;
};

}  // namespace qt
