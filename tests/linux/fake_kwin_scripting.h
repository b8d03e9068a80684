#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace fake {

class FakeKWinScripting;

// One script as KWin holds it: its D-Bus object, when its path was free, answers `run`.
class FakeScript final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")

  public:
    FakeScript(FakeKWinScripting& scripting, int id, QString file, QString pluginName);
    ~FakeScript() override;

    QString PluginName() const { return pluginName_; }
    bool Running() const { return running_; }

  public Q_SLOTS:
    // As KWin: nothing for a script that runs already; success also when its evaluation throws.
    void run();

  private:
    FakeKWinScripting& scripting_;
    QString path_;
    QString file_;
    QString pluginName_;
    bool registered_ = false;
    bool running_ = false;
};

// KWin's scripting interface (org.kde.KWin /Scripting) as KWin 5.27 and 6 behave, on a connection of
// its own that owns org.kde.KWin: a new script is numbered by the length of the list
// (`id = scripts.size()`), its object goes to /Scripting/Script<id> (KWin 6) or /<id> (KWin 5) and a
// failed registration is ignored; an unloaded script goes when the event loop next runs. "Evaluating"
// the program's script (the file named `programScript`) says Hello to the program on this connection.
class FakeKWinScripting final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

  public:
    enum class Generation { KWin5, KWin6 };
    // What the program's script does when it is run.
    enum class Evaluation { SaysHello, Throws, SaysHelloOfAnotherVersion };

    FakeKWinScripting(const QString& busAddress, Generation generation, QString programScript);
    ~FakeKWinScripting() override;

    QDBusConnection& Bus() { return bus_; }
    QString ObjectPath(int id) const;
    void SetEvaluation(Evaluation evaluation) { evaluation_ = evaluation; }
    // How many scripts of the name are loaded, and how many of them run.
    int Loaded(const QString& pluginName) const;
    int RunningCount(const QString& pluginName) const;
    int LoadCalls() const { return loadCalls_; }
    // The script's file was read and evaluated.
    void Evaluate(const QString& file);
    void Forget(FakeScript* script);

  public Q_SLOTS:
    int loadScript(const QString& filePath, const QString& pluginName);
    bool isScriptLoaded(const QString& pluginName) const;
    bool unloadScript(const QString& pluginName);
    void start();

  private:
    QDBusConnection bus_;
    Generation generation_;
    QString programScript_;
    Evaluation evaluation_ = Evaluation::SaysHello;
    std::vector<FakeScript*> scripts_;
    int loadCalls_ = 0;
};

// Keeps each string a D-Bus signal carried.
class SignalRecorder final : public QObject {
    Q_OBJECT

  public:
    QStringList seen;

  public Q_SLOTS:
    void Record(const QString& value) { seen.append(value); }
};

}  // namespace fake
