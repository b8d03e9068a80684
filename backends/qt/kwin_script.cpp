/*
 * Loads a script into KWin over its session-bus Scripting interface and runs it under one fixed
 * plugin name. Load first removes any script of that name, and the destructor unloads the script
 * once Load was ever called. A watch on KWin's bus name marks the script gone whenever the owner
 * changes. When KWin returns after a load, the script is loaded again at once, then by a timer
 * until a load succeeds or the tries run out. FindScript finds the script file relative to the
 * program.
 */
#include "backends/qt/kwin_script.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

#include "backends/qt/bus_names.h"

namespace qt {

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
// The name KWin knows the script by: one script of this name at a time.
const QString kPluginName = QStringLiteral("quillmark-reporter");
// KWin answers at once; a KWin that hangs must not hang the program for long.
constexpr int kCallTimeoutMs = 3000;
// After KWin came back: one try each 250 ms for 15 s.
constexpr int kRetryMs = 250;
constexpr int kRetries = 60;

// Blocks for at most kCallTimeoutMs; a timeout or an error comes back as an error message, which
// Answered counts as no answer.
QDBusMessage CallKWin(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

bool Answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

// KWin 5 puts a loaded script's object at /<id>, KWin 6 at /Scripting/Script<id>.
bool RunLoadedScript(int id) {
    // Both object paths are tried so the script runs under either KWin; when neither answers, the
    // scripting object's start is asked instead.
    for (const QString& path :
         {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        if (Answered(CallKWin(path, kScriptInterface, QStringLiteral("run")))) return true;
    }
    return Answered(CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("start")));
}

}  // namespace

KWinScript::KWinScript(QString scriptPath)
    : scriptPath_(std::move(scriptPath)),
      kwinWatcher_(kKWinService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange) {
    QObject::connect(&kwinWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         // Any change of owner means the script went with the old KWin; an empty
                         // new owner means KWin left the bus and nothing is retried.
                         loaded_ = false;
                         retry_.stop();
                         if (everLoaded_ && !newOwner.isEmpty()) KWinCameBack();
                     });
    retry_.setInterval(kRetryMs);
    QObject::connect(&retry_, &QTimer::timeout, this, [this] {
        // Stops at the first success or after kRetries failed ticks, counted down from the value
        // KWinCameBack set.
        if (Load() || --retriesLeft_ <= 0) retry_.stop();
    });
}

void KWinScript::KWinCameBack() {
    if (Load()) return;
    retriesLeft_ = kRetries;
    retry_.start();
}

KWinScript::~KWinScript() {
    if (everLoaded_) Unload();
}

bool KWinScript::Load() {
    // Set first, so a failed load still counts for a KWin restart and for the destructor's unload.
    everLoaded_ = true;
    Unload();
    const QDBusMessage loaded = CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("loadScript"),
                                         {scriptPath_, kPluginName});
    if (!Answered(loaded) || loaded.arguments().isEmpty()) return false;
    const int id = loaded.arguments().constFirst().toInt();
    // A negative id is taken as a refused load.
    if (id < 0) return false;
    loaded_ = RunLoadedScript(id);
    return loaded_;
}

// Also removes a script of this name that a killed run left behind.
void KWinScript::Unload() {
    const QDBusMessage present =
        CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("isScriptLoaded"), {kPluginName});
    if (Answered(present) && !present.arguments().isEmpty() && present.arguments().constFirst().toBool())
        CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {kPluginName});
    loaded_ = false;
}

QString KWinScript::FindScript(const QString& programPath) {
    const QString folder = QFileInfo(programPath).absolutePath();
    for (const QString& candidate :
         {folder + QStringLiteral("/../share/quillmark/kwin/quillmark-reporter.js"),
          folder + QStringLiteral("/kwin/quillmark-reporter.js")}) {
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

bool KWinOnSessionBus(int waitMs) {
    return NameOnSessionBus(kKWinService, waitMs);
}

}  // namespace qt
