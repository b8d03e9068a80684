#pragma once

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace qt {

// The program's KWin script (kwin/quillmark-reporter.js), loaded into KWin over its D-Bus interface
// (org.kde.KWin /Scripting) while the program runs. Every call to KWin is asynchronous: a KWin that
// stalls never stalls the program.
//
// KWin numbers a new script by the length of its list of scripts and answers `run` with success for
// whatever script already holds that number, or for a script that threw while it was evaluated; so
// only the script's own Hello (HelperGreeted) proves that it runs. Without it in time, every loaded
// script is started (Scripting.start, which reaches ours whatever its number); without it then, ours
// is unloaded and loaded again, a few times, before the program says on standard error that KWin does
// not run it. A script of that name left behind by a killed run is unloaded first, so the script never
// runs twice; when KWin leaves the bus and comes back, the script is loaded again (once it was loaded
// before). Unloaded when this object goes.
class KWinScript final : public QObject {
    Q_OBJECT

  public:
    // KWin reads and evaluates a script within a moment; a busy desktop gets more than that.
    static constexpr int kHelloLimitMs = 4000;

    // `helloLimitMs`: how long a started script has to say Hello.
    explicit KWinScript(QString scriptPath, int helloLimitMs = kHelloLimitMs);
    ~KWinScript() override;
    KWinScript(const KWinScript&) = delete;
    KWinScript& operator=(const KWinScript&) = delete;

    // Loads the script, replacing one of its name: at start, and when what it asks the program for at
    // its start (the keys it takes) has changed. Returns at once; a load under way starts over.
    void Load();
    // A script said Hello while this loader waited for its own: it runs (of the program's version or not;
    // one of another is unloaded).
    void HelperGreeted(bool sameVersion);
    // The script runs and said Hello with the program's version.
    bool Running() const { return running_; }
    bool EverLoaded() const { return everLoaded_; }

    // The installed script beside the program: <prefix>/share/quillmark/kwin/ for the package, the
    // build folder's kwin/ beside the executable. Empty when neither exists.
    static QString FindScript(const QString& programPath);

    // Takes the script out of KWin (also one that a killed run left behind), waiting a moment for KWin:
    // only as the program ends.
    void Unload();

  private:
    using Answer = std::function<void(const QDBusMessage&)>;
    // An asynchronous call to KWin; the answer is dropped when a newer attempt began meanwhile.
    void CallKWin(const QString& path, const QString& interface, const QString& method,
                  const QList<QVariant>& arguments, Answer answer);
    void StartAttempt();
    void UnloadEarlierThenLoad(int unloadsLeft);
    void LoadNow();
    void RunScript(int id);
    void StartEveryScript();
    void HelloMissing();
    // KWin did not answer (not yet on the bus after it came back): the attempt again in a moment.
    void KWinDidNotAnswer();
    void GiveUp(const char* why);

    QString scriptPath_;
    bool running_ = false;
    // Only a copy that loaded the script takes it away again: a second copy ends without touching it.
    bool everLoaded_ = false;
    // Raised by each new attempt: answers to an earlier one are dropped.
    unsigned attempt_ = 0;
    bool waitingForHello_ = false;
    bool everyScriptStarted_ = false;
    int attemptsLeft_ = 0;
    int retriesLeft_ = 0;
    QDBusServiceWatcher kwinWatcher_;
    QTimer helloLimit_;
    QTimer retry_;
};

// Whether KWin (org.kde.KWin) is on the session bus; waits up to waitMs for it to come.
bool KWinOnSessionBus(int waitMs);

}  // namespace qt
