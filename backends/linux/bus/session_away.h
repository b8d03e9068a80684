#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <string>

#include "backends/linux/bus/bus_connection.h"

namespace qt {

// Whether the session is away: the X screen saver is on (told by the caller, from X events), the
// desktop's screen saver says it is active (org.freedesktop.ScreenSaver on the session bus), or logind
// says the session is locked (LockedHint). X lets any program raise a window over a lock screen; the
// marker must not be one. Everything here arrives as signals, so a poll costs no bus round trip.
class SessionAway final : public QObject {
    Q_OBJECT

  public:
    // `changed` runs whenever Away() changes. The buses are connected to off the main thread, and
    // each watch starts once its bus answers.
    SessionAway(std::function<void()> changed, const std::string& sessionBusAddress);

    bool Away() const { return xScreenSaver_ || desktopScreenSaver_ || locked_; }
    void SetXScreenSaver(bool on);

  private Q_SLOTS:
    void DesktopScreenSaverChanged(bool active);
    void SessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);

  private:
    void WatchDesktopScreenSaver(QDBusConnection bus);
    void WatchLogin(const QDBusConnection& bus);
    void WatchSession(const QString& path);
    void AskLockedHint();
    void Set(bool& flag, bool value);

    std::function<void()> changed_;
    QString sessionPath_;
    bool xScreenSaver_ = false;
    bool desktopScreenSaver_ = false;
    bool locked_ = false;
    // Last, so that their threads end before anything they report to goes.
    BusConnector sessionBus_;
    BusConnector systemBus_;
};

}  // namespace qt
