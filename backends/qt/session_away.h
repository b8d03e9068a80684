#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace qt {

// Whether the session is away: the X screen saver is on (told by the caller, from X events), the
// desktop's screen saver says it is active (org.freedesktop.ScreenSaver on the session bus), or logind
// says the session is locked (LockedHint). X lets any program raise a window over a lock screen; the
// marker must not be one. Everything here arrives as signals, so a poll costs no bus round trip.
class SessionAway final : public QObject {
    Q_OBJECT

  public:
    // `changed` runs whenever Away() changes.
    explicit SessionAway(std::function<void()> changed);

    bool Away() const { return xScreenSaver_ || desktopScreenSaver_ || locked_; }
    void SetXScreenSaver(bool on);

  private Q_SLOTS:
    void DesktopScreenSaverChanged(bool active);
    void SessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);

  private:
    void WatchDesktopScreenSaver();
    void WatchLogin();
    void WatchSession(const QString& path);
    void AskLockedHint();
    void Set(bool& flag, bool value);

    std::function<void()> changed_;
    QString sessionPath_;
    bool xScreenSaver_ = false;
    bool desktopScreenSaver_ = false;
    bool locked_ = false;
};

}  // namespace qt
