#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <functional>

namespace qt {

// Follows KWin's Legacy X11 App Support setting (platform/kwin_settings.h) in kwinrc while the program
// runs: the user's file ($XDG_CONFIG_HOME, else ~/.config) over the system's (XDG_CONFIG_DIRS). The
// user's folder and file are watched, so a change made in System Settings is seen at once, with no
// polling; KWin itself applies it when told to reload its settings, which System Settings does right
// after writing the file.
class KWinSettingsWatch final {
  public:
    // `changed` runs when whether the program's keys reach the X11 programs has changed (read it back
    // with KeysReachXwayland).
    explicit KWinSettingsWatch(std::function<void()> changed);
    KWinSettingsWatch(const KWinSettingsWatch&) = delete;
    KWinSettingsWatch& operator=(const KWinSettingsWatch&) = delete;

    bool KeysReachXwayland() const { return reach_; }

  private:
    void Reread();

    QString userFile_;
    QFileSystemWatcher watcher_;
    std::function<void()> changed_;
    bool reach_ = false;
};

}  // namespace qt
