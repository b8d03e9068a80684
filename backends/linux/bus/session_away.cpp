/*
 * Tracks three away signals and runs the change callback only when their OR, Away(), flips: the X
 * screen saver flag the caller sets, the desktop screen saver's ActiveChanged on the session bus,
 * and logind's LockedHint for this process's session on the system bus. Each BusConnector hands
 * its connection to a Watch method, which subscribes to the signal and then asks the current value
 * once without blocking. On the system bus the session's object path must come back from logind
 * before its properties can be watched, so WatchLogin leads to WatchSession and then
 * AskLockedHint.
 */
#include "backends/linux/bus/session_away.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <utility>

#include "backends/linux/bus/bus_probe.h"

namespace qt {

namespace {

const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kLockedHint = QStringLiteral("LockedHint");

// Calls without waiting; `answered` gets the reply when one comes. No bus or no such service: nothing.
template <typename Reply, typename Answered>
void AskWithoutWaiting(const QDBusConnection& bus, const QDBusMessage& call, QObject* owner,
                       Answered answered) {
    // The watcher is parented to owner, so a reply that never comes is freed with owner; owner is
    // also the connection's context, so answered never runs after owner is gone.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, answered = std::move(answered)] {
                         const QDBusPendingReply<Reply> reply = *watcher;
                         // Error replies, such as no such service or a timeout, are dropped, so
                         // the flag keeps its last value.
                         if (!reply.isError()) answered(reply.value());
                         watcher->deleteLater();
                     });
}

}  // namespace

SessionAway::SessionAway(std::function<void()> changed, const std::string& sessionBusAddress)
    : changed_(std::move(changed)),
      sessionBus_(BusConnector::Bus::Session, sessionBusAddress, this,
                  [this](const QDBusConnection& bus) { WatchDesktopScreenSaver(bus); }),
      systemBus_(BusConnector::Bus::System, SystemBusAddress(), this,
                 [this](const QDBusConnection& bus) { WatchLogin(bus); }) {}

void SessionAway::SetXScreenSaver(bool on) {
    Set(xScreenSaver_, on);
}

// The callback fires only when the OR flips: locked_ turning true while xScreenSaver_ is already
// true leaves Away() true and calls nothing.
void SessionAway::Set(bool& flag, bool value) {
    if (flag == value) return;
    const bool was = Away();
    flag = value;
    if (Away() != was && changed_) changed_();
}

// Desktops put the service on different paths; the signal is taken from whichever sends it.
void SessionAway::WatchDesktopScreenSaver(QDBusConnection bus) {
    // Empty service and path match the signal from any sender and any object path, and subscribing
    // before the GetActive call means a change during that call still arrives.
    bus.connect(QString(), QString(), kScreenSaverInterface, QStringLiteral("ActiveChanged"), this,
                SLOT(DesktopScreenSaverChanged(bool)));
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kScreenSaverInterface, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       kScreenSaverInterface, QStringLiteral("GetActive"));
    AskWithoutWaiting<bool>(bus, call, this, [this](bool active) { DesktopScreenSaverChanged(active); });
}

void SessionAway::DesktopScreenSaverChanged(bool active) {
    Set(desktopScreenSaver_, active);
}

// logind names this process's session; its LockedHint changes arrive as PropertiesChanged.
void SessionAway::WatchLogin(const QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kLoginService, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    // logind takes the process id as an unsigned 32-bit value.
    call << static_cast<uint>(::getpid());
    AskWithoutWaiting<QDBusObjectPath>(bus, call, this,
                                       [this](const QDBusObjectPath& path) { WatchSession(path.path()); });
}

void SessionAway::WatchSession(const QString& path) {
    // Kept for AskLockedHint, which also runs later whenever the property is only invalidated.
    sessionPath_ = path;
    QDBusConnection::systemBus().connect(kLoginService, path, kPropertiesInterface,
                                         QStringLiteral("PropertiesChanged"), this,
                                         SLOT(SessionPropertiesChanged(QString, QVariantMap, QStringList)));
    AskLockedHint();
}

void SessionAway::AskLockedHint() {
    QDBusMessage call = QDBusMessage::createMethodCall(kLoginService, sessionPath_, kPropertiesInterface,
                                                       QStringLiteral("Get"));
    call << kSessionInterface << kLockedHint;
    AskWithoutWaiting<QDBusVariant>(
        QDBusConnection::systemBus(), call, this,
        [this](const QDBusVariant& value) { Set(locked_, value.variant().toBool()); });
}

void SessionAway::SessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    if (interface != kSessionInterface) return;
    if (changed.contains(kLockedHint)) {
        Set(locked_, changed.value(kLockedHint).toBool());
    } else if (invalidated.contains(kLockedHint)) {
        AskLockedHint();
    }
}

}  // namespace qt
