/*
 * Finds out through org.gnome.Shell on the session bus how the running shell sees the program's
 * extension, and acts on it. PrepareExtension reads ShellVersion to pick the uuid, checks that
 * user extensions are not switched off, and reads the extension's state. It then reports that
 * state, enables the extension in the running shell, or adds it to the enabled-extensions setting
 * through the gsettings tool for the next login. Every D-Bus call and gsettings run blocks the
 * calling thread for up to five seconds.
 */
#include "backends/linux/helper/gnome/shell_extension.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace qt::gnome {

namespace {

const QString kShellService = QStringLiteral("org.gnome.Shell");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
// The shell answers at once; one that hangs must not hang the program for long.
constexpr int kCallTimeoutMs = 5000;
// GNOME Shell's extension states (ExtensionState in its extensionUtils.js).
constexpr int kStateEnabled = 1;
constexpr int kStateError = 3;
constexpr int kStateOutOfDate = 4;
constexpr int kStateUninstalled = 99;

QDBusMessage CallShell(const QString& interface, const QString& method,
                       const QList<QVariant>& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kShellService, kShellPath, interface, method);
    call.setArguments(arguments);
    // A timeout or a missing service comes back as an error message rather than a ReplyMessage,
    // which the callers below treat as no answer.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

std::optional<QVariant> ExtensionsProperty(const QString& name) {
    const QDBusMessage reply = CallShell(QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("Get"), {kExtensionsInterface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// The extension's state; nothing when the shell does not answer, kStateUninstalled when it does not
// know the extension (it answers with no properties).
std::optional<int> ExtensionState(const QString& uuid) {
    const QDBusMessage reply = CallShell(kExtensionsInterface, QStringLiteral("GetExtensionInfo"), {uuid});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    if (!info.contains(QStringLiteral("state"))) return kStateUninstalled;
    // The shell sends the state as a floating-point number, so it is read as a double and
    // truncated; 1.0 becomes kStateEnabled.
    return static_cast<int>(info.value(QStringLiteral("state")).toDouble());
}

bool EnableInShell(const QString& uuid) {
    const QDBusMessage reply = CallShell(kExtensionsInterface, QStringLiteral("EnableExtension"), {uuid});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

// The setting's value as gsettings prints a list of strings: "['a', 'b']", or "@as []" when empty.
QStringList ParseStringList(const QString& printed) {
    QStringList items;
    // Everything after the first '[' is split on commas: "['a', 'b']" gives "'a'" and " 'b']", and
    // "@as []" gives the single part "]". Without a '[', indexOf gives -1 and the whole text is
    // used.
    for (const QString& part : printed.mid(printed.indexOf(QLatin1Char('[')) + 1).split(QLatin1Char(','))) {
        QString item = part.trimmed();
        if (item.endsWith(QLatin1Char(']'))) item.chop(1);
        item = item.trimmed();
        // The first and last characters are dropped as quotes. A part under two characters, such
        // as the empty one left after chopping "]", is skipped, so "@as []" yields an empty list.
        if (item.size() >= 2 && (item.front() == QLatin1Char('\'') || item.front() == QLatin1Char('"')))
            items.push_back(item.mid(1, item.size() - 2));
    }
    return items;
}

QString Gsettings(const QStringList& arguments, bool* ok) {
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), arguments);
    *ok = gsettings.waitForFinished(kCallTimeoutMs) && gsettings.exitStatus() == QProcess::NormalExit &&
          gsettings.exitCode() == 0;
    // The output is returned whether or not the run succeeded; callers decide by ok.
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

// The shell enables what enabled-extensions lists when it starts (a new login).
bool EnableAtNextLogin(const QString& uuid) {
    bool ok = false;
    QStringList enabled = ParseStringList(Gsettings(
        {QStringLiteral("get"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions")},
        &ok));
    if (!ok) return false;
    // A uuid already in the list needs no write and counts as success.
    if (enabled.contains(uuid)) return true;
    enabled.push_back(uuid);
    QStringList quoted;
    // Each item is written back in single quotes, so a and b plus the uuid become "['a', 'b',
    // 'uuid']" as one gsettings argument.
    for (const QString& item : enabled) quoted.push_back(QLatin1Char('\'') + item + QLatin1Char('\''));
    Gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"),
               QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']')},
              &ok);
    return ok;
}

}  // namespace

QString ExtensionUuid(const QString& shellVersion) {
    constexpr int kFirstModuleShell = 45;
    // Only the part before the first dot counts: "43.9" gives 43 and the legacy uuid, and "48.2"
    // gives 48 and the module form. A version that does not read as a number gives 0, which also
    // picks the module form.
    const int major = shellVersion.section(QLatin1Char('.'), 0, 0).toInt();
    return major > 0 && major < kFirstModuleShell ? QStringLiteral("quillmark-legacy@quillmark.example.org")
                                                  : QStringLiteral("quillmark@quillmark.example.org");
}

ExtensionStanding PrepareExtension() {
    const std::optional<QVariant> version = ExtensionsProperty(QStringLiteral("ShellVersion"));
    if (!version) return ExtensionStanding::ShellNotAnswering;
    const std::optional<QVariant> userExtensions =
        ExtensionsProperty(QStringLiteral("UserExtensionsEnabled"));
    // Only an answer that says false stops here; if the shell does not answer for the property,
    // the checks go on.
    if (userExtensions && !userExtensions->toBool()) return ExtensionStanding::ExtensionsOff;
    const QString uuid = ExtensionUuid(version->toString());
    const std::optional<int> state = ExtensionState(uuid);
    if (!state) return ExtensionStanding::ShellNotAnswering;
    switch (*state) {
        case kStateEnabled:
            return ExtensionStanding::Running;
        case kStateError:
        case kStateOutOfDate:
            return ExtensionStanding::Broken;
        case kStateUninstalled:
            EnableAtNextLogin(uuid);
            return ExtensionStanding::NeedsNewLogin;
        default:
            // Any other state the shell knows, such as switched off, gets an EnableExtension call,
            // and its boolean reply decides between Running and Broken.
            return EnableInShell(uuid) ? ExtensionStanding::Running : ExtensionStanding::Broken;
    }
}

}  // namespace qt::gnome
