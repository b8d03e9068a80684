#pragma once

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "forms/geometry.h"
#include "platform/compositor_helper.h"
#include "platform/platform.h"

namespace qt {

// The program's own D-Bus service that a helper inside the Wayland compositor reports to (the
// interface's contract is in platform/compositor_helper.h). It keeps what was reported for the next
// poll; every rule stays in the program. Each report arrives as an event of the message loop, so it
// wakes a waiting loop by itself. Only the compositor's own connection, once its helper said Hello
// with the program's interface version, is heard; anyone else gets an error.
class HelperReports final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.quillmark.Helper")

  public:
    // `compositorService` is the compositor's well-known bus name (org.kde.KWin, org.gnome.Shell).
    explicit HelperReports(const QString& compositorService);

    // Puts the service on the session bus; false when there is no bus or the name is taken.
    bool Publish();

    std::optional<forms::Point> Pointer() const { return pointer_; }
    bool PointerVisible() const { return shown_; }
    // The keys pressed since the last call; empties the set.
    platform::KeySet TakePresses() { return std::exchange(pressed_, {}); }
    // While watched, a report of motion waits for the next poll; unwatched it is not kept.
    void WatchMotion(bool on);
    bool TakeMotion() { return std::exchange(motion_, false); }
    bool TakeShownChanged() { return std::exchange(shownChanged_, false); }
    // A press, watched motion or the pointer shown or hidden waits for the next poll.
    bool InputWaiting() const { return motion_ || shownChanged_ || !(pressed_ == platform::KeySet{}); }
    const std::vector<forms::Rect>& Outputs() const { return outputs_; }
    // The keys a helper is to take for the program, given when it asks (WantedKeys) and told by
    // WantedKeysChanged.
    void SetWanted(platform::KeySet keys);
    platform::KeySet Wanted() const { return wanted_; }
    // What the compositor shows before a key's name in its list of shortcuts (the program's name in
    // the program's language).
    void SetKeyTitlePrefix(QString prefix) { keyTitlePrefix_ = std::move(prefix); }
    // Runs at each Hello from the compositor: whether its helper is of the program's version.
    void OnHello(std::function<void(bool sameVersion)> greeted) { greeted_ = std::move(greeted); }

    // The interface a helper calls. Places are in the compositor's logical pixels.
  public Q_SLOTS:
    int Hello(int helperVersion, const QString& helperName);
    void PointerMoved(int x, int y);
    void PointerShown(bool shown);
    void KeyPressed(const QString& key);
    void OutputsChanged(const QString& rects);
    QString WantedKeys();
    QString KeyTitle(const QString& key);
    // The helper stops (a GNOME Shell extension disabled for the lock screen): nothing can be seen
    // until it reports again.
    void Goodbye();

  Q_SIGNALS:
    void WantedKeysChanged(const QString& keys);

  private:
    // A call from anyone but the greeted compositor is answered with an error and not carried out.
    bool CallerAccepted();
    void RefuseArguments(const char* what);
    // What a helper reported is forgotten: it has gone, or the compositor has.
    void ForgetReports();

    platform::HelperCallers callers_;
    QDBusServiceWatcher compositorWatcher_;
    std::function<void(bool)> greeted_;
    QString keyTitlePrefix_;
    std::optional<forms::Point> pointer_;
    bool shown_ = true;
    bool shownChanged_ = false;
    bool watching_ = false;
    bool motion_ = false;
    platform::KeySet pressed_;
    platform::KeySet wanted_;
    std::vector<forms::Rect> outputs_;
};

}  // namespace qt
