#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

struct _XDisplay;

namespace qt {

// Follows whether an XEmbed notification area is on the X display: the owner of the screen's
// _NET_SYSTEM_TRAY_S<n> selection, told by XFixes on a connection of its own the moment a tray takes
// the selection or goes away. Without a display (or XFixes) it reports no tray.
class TraySelectionWatch {
  public:
    explicit TraySelectionWatch(std::function<void(bool present)> changed);
    ~TraySelectionWatch();
    TraySelectionWatch(const TraySelectionWatch&) = delete;
    TraySelectionWatch& operator=(const TraySelectionWatch&) = delete;

    bool Present() const { return present_; }

  private:
    void TakeEvents();

    struct CloseDisplay {
        void operator()(_XDisplay* display) const;
    };
    std::unique_ptr<_XDisplay, CloseDisplay> display_;
    int fixesEventBase_ = 0;
    unsigned long selection_ = 0;  // an Atom
    bool present_ = false;
    std::function<void(bool present)> changed_;
    std::unique_ptr<QSocketNotifier> readable_;
};

}  // namespace qt
