#pragma once

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "forms/geometry.h"
#include "platform/platform.h"

namespace qt {

// The program's own D-Bus service that a helper inside the Wayland compositor reports to (the
// interface's names are in platform/compositor_helper.h). It keeps what was reported for the next
// poll; every rule stays in the program. Each report arrives as an event of the message loop, so it
// wakes a waiting loop by itself.
class HelperReports final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.quillmark.Helper")

  public:
    HelperReports();

    // The interface's version; a helper tells its own at Hello and is told this one.
    static constexpr unsigned kInterfaceVersion = 1;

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
    // The keys a helper is to take for the program, given when it asks (WantedKeys).
    void SetWanted(platform::KeySet keys);
    platform::KeySet Wanted() const { return wanted_; }

    // The interface a helper calls. Places are in the compositor's logical pixels.
  public Q_SLOTS:
    void PointerMoved(int x, int y);
    void PointerShown(bool shown);
    void KeyPressed(const QString& key);
    void OutputsChanged(const QString& rects);
    QString WantedKeys() const;
    // A helper that says hello is watched: once it says goodbye or leaves the bus (a shell that
    // disables its extensions at the lock screen, or ends), nothing can be seen until it reports again.
    unsigned Hello(unsigned helperVersion, const QString& helperName);
    void Goodbye();

  Q_SIGNALS:
    // The keys the helper is to take have changed; it asks for them again (WantedKeys).
    void WantedKeysChanged();

  private:
    void HelperGone();

    QDBusServiceWatcher helperWatcher_;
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
