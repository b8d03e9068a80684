#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace qt {

// The program's KWin script (kwin/quillmark-reporter.js), loaded into KWin over its D-Bus interface
// (org.kde.KWin /Scripting) while the program runs. A script of that name left behind by a killed
// run is unloaded first, so the script never runs twice; when KWin leaves the bus and comes back,
// the script is loaded again (once it was loaded before). Unloaded when this object goes.
class KWinScript final : public QObject {
    Q_OBJECT

  public:
    explicit KWinScript(QString scriptPath);
    ~KWinScript() override;
    KWinScript(const KWinScript&) = delete;
    KWinScript& operator=(const KWinScript&) = delete;

    // Loads the script, replacing one of its name: at start, and when what it asks the program for
    // at its start (the keys it takes) has changed. False when KWin refused or did not answer.
    bool Load();
    bool Loaded() const { return loaded_; }

    // The installed script beside the program: <prefix>/share/quillmark/kwin/ for the package, the
    // build folder's kwin/ beside the executable. Empty when neither exists.
    static QString FindScript(const QString& programPath);

    // Takes the script out of KWin (also one that a killed run left behind).
    void Unload();

  private:
    void KWinCameBack();

    QString scriptPath_;
    bool loaded_ = false;
    // Only a copy that loaded the script takes it away again: a second copy ends without touching it.
    bool everLoaded_ = false;
    QDBusServiceWatcher kwinWatcher_;
    // KWin takes its name on the bus before its scripting answers: tried again until it does.
    QTimer retry_;
    int retriesLeft_ = 0;
};

// Whether KWin (org.kde.KWin) is on the session bus; waits up to waitMs for it to come.
bool KWinOnSessionBus(int waitMs);

}  // namespace qt
