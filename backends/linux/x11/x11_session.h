#pragma once

#include <cstdint>
#include <memory>
#include <optional>

// Xlib's display type, declared here so that no Xlib macro (Bool, Status, None...) reaches Qt code.
struct _XDisplay;
struct xcb_connection_t;

namespace qt {

// Whether an X server answers on this display name (null: $DISPLAY).
bool X11DisplayAnswers(const char* name);

// Reads from the X server what the poll needs: the pointer and whether it is hidden.
// The pointer is asked on an XCB connection of its own, which selects no events: on Qt's connection
// the reply is read by Qt's event thread, which then has to wake this one, and Xlib reads on after
// every reply. Without a connection of its own it asks on Qt's. The cursor image, asked for only
// after it changed, is read on Qt's display, which this borrows.
class X11Session {
  public:
    explicit X11Session(_XDisplay* qtDisplay);

    struct PointerPosition {
        int x;
        int y;
    };
    // Nothing when the pointer is on another screen of the display.
    std::optional<PointerPosition> Pointer() const;
    // A cursor image whose every pixel is fully transparent: what programs show to hide the pointer.
    // Nothing when the server gives no image: while an animated cursor (a themed "watch") runs or
    // just after it, the server can refuse the image, which says nothing about the pointer.
    std::optional<bool> PointerHidden() const;
    // Whether DPMS has put the monitors to sleep (standby, suspend or off); false where the server has
    // no DPMS. Asked each time: DPMS tells nobody when it switches.
    bool DisplayAsleep() const;

  private:
    std::optional<PointerPosition> PointerByXlib() const;

    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    std::unique_ptr<xcb_connection_t, Disconnect> own_;
    std::uint32_t root_ = 0;
    _XDisplay* display_;
    bool dpms_ = false;
};

}  // namespace qt
