#include "backends/linux/helper/kwin/kwin_script.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

#include "backends/linux/bus/bus_names.h"

namespace qt {

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
// The name KWin knows the script by: one script of this name at a time.
const QString kPluginName = QStringLiteral("quillmark-reporter");
// Unloaded, loaded and started again at most this many times before the program gives up.
constexpr int kAttempts = 3;
// KWin deletes an unloaded script when it next returns to its event loop: asked again until it is gone.
constexpr int kUnloadChecks = 20;
constexpr int kUnloadCheckMs = 50;
// After KWin came back: one try each 250 ms for 15 s.
constexpr int kRetryMs = 250;
constexpr int kRetries = 60;
// Only as the program ends does it wait for KWin, and briefly.
constexpr int kUnloadAtExitMs = 1000;

bool Answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

KWinScript::KWinScript(QString scriptPath, int helloLimitMs)
    : scriptPath_(std::move(scriptPath)),
      kwinWatcher_(kKWinService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange) {
    QObject::connect(&kwinWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         running_ = false;
                         ++attempt_;
                         helloLimit_.stop();
                         retry_.stop();
                         if (everLoaded_ && !newOwner.isEmpty()) Load();
                     });
    helloLimit_.setSingleShot(true);
    helloLimit_.setInterval(helloLimitMs);
    QObject::connect(&helloLimit_, &QTimer::timeout, this, &KWinScript::HelloMissing);
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    QObject::connect(&retry_, &QTimer::timeout, this, &KWinScript::StartAttempt);
}

KWinScript::~KWinScript() {
    if (everLoaded_) Unload();
}

void KWinScript::CallKWin(const QString& path, const QString& interface, const QString& method,
                          const QList<QVariant>& arguments, Answer answer) {
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, path, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, attempt = attempt_, answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (attempt == attempt_) answer(finished->reply());
                     });
}

void KWinScript::Load() {
    everLoaded_ = true;
    attemptsLeft_ = kAttempts;
    retriesLeft_ = kRetries;
    StartAttempt();
}

void KWinScript::StartAttempt() {
    ++attempt_;
    running_ = false;
    waitingForHello_ = false;
    everyScriptStarted_ = false;
    helloLimit_.stop();
    retry_.stop();
    UnloadEarlierThenLoad(kUnloadChecks);
}

// Also removes a script of this name that a killed run left behind.
void KWinScript::UnloadEarlierThenLoad(int unloadsLeft) {
    CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("isScriptLoaded"), {kPluginName},
             [this, unloadsLeft](const QDBusMessage& reply) {
                 if (!Answered(reply)) return KWinDidNotAnswer();
                 if (!reply.arguments().value(0).toBool()) return LoadNow();
                 if (unloadsLeft <= 0) return GiveUp("KWin does not unload the program's earlier script");
                 CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {kPluginName},
                          [this, unloadsLeft](const QDBusMessage& unloaded) {
                              if (!Answered(unloaded)) return KWinDidNotAnswer();
                              QTimer::singleShot(kUnloadCheckMs, this,
                                                 [this, unloadsLeft, attempt = attempt_] {
                                                     if (attempt == attempt_)
                                                         UnloadEarlierThenLoad(unloadsLeft - 1);
                                                 });
                          });
             });
}

void KWinScript::LoadNow() {
    CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("loadScript"), {scriptPath_, kPluginName},
             [this](const QDBusMessage& reply) {
                 if (!Answered(reply) || reply.arguments().isEmpty()) return KWinDidNotAnswer();
                 const int id = reply.arguments().constFirst().toInt();
                 // Another script of the name came in between: replaced again.
                 if (id < 0) return UnloadEarlierThenLoad(kUnloadChecks);
                 RunScript(id);
             });
}

// KWin 6 puts a loaded script's object at /Scripting/Script<id>, KWin 5 at /<id>; whatever answers,
// only the script's Hello tells that it runs. KWin answers `run` once it has evaluated the script, and
// the script's Hello, sent while it was evaluated, comes first on the same connection: an answer with
// no Hello before it means that `run` reached another script (or ours threw).
void KWinScript::RunScript(int id) {
    waitingForHello_ = true;
    helloLimit_.start();
    CallKWin(QStringLiteral("/Scripting/Script%1").arg(id), kScriptInterface, QStringLiteral("run"), {},
             [this, id](const QDBusMessage& reply) {
                 if (Answered(reply)) return StartEveryScript();
                 CallKWin(QStringLiteral("/%1").arg(id), kScriptInterface, QStringLiteral("run"), {},
                          [this](const QDBusMessage&) { StartEveryScript(); });
             });
}

// Runs every loaded script that does not run yet, ours among them whatever its number.
void KWinScript::StartEveryScript() {
    if (everyScriptStarted_) return;
    everyScriptStarted_ = true;
    helloLimit_.start();
    CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("start"), {}, [](const QDBusMessage&) {});
}

void KWinScript::HelloMissing() {
    if (!waitingForHello_) return;
    if (!everyScriptStarted_) return StartEveryScript();
    if (--attemptsLeft_ > 0) return StartAttempt();
    GiveUp("KWin loaded the program's script, but it does not run");
}

// Only a Hello after this attempt's script was loaded counts: one from a script that an attempt
// before it started may come while this one is unloading that script.
void KWinScript::HelperGreeted(bool sameVersion) {
    if (!waitingForHello_) return;
    ++attempt_;
    waitingForHello_ = false;
    helloLimit_.stop();
    running_ = sameVersion;
    // A script of another release takes nothing; out of KWin it is not started again with every other.
    if (!sameVersion)
        CallKWin(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {kPluginName},
                 [](const QDBusMessage&) {});
}

void KWinScript::KWinDidNotAnswer() {
    if (--retriesLeft_ <= 0) return GiveUp("KWin does not answer on the session bus");
    ++attempt_;
    retry_.start();
}

void KWinScript::GiveUp(const char* why) {
    ++attempt_;
    waitingForHello_ = false;
    helloLimit_.stop();
    std::fprintf(stderr, "quillmark: %s: the pointer and the keys cannot be read on this Plasma session\n",
                 why);
}

void KWinScript::Unload() {
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, kScriptingPath, kScriptingInterface,
                                                       QStringLiteral("unloadScript"));
    call.setArguments({kPluginName});
    QDBusConnection::sessionBus().call(call, QDBus::Block, kUnloadAtExitMs);
    running_ = false;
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
