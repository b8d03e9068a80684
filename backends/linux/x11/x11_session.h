#pragma once

#include <chrono>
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
    // no DPMS. DPMS tells nobody when it switches, and asking costs a round trip to the server, so
    // the answer is kept: asleep is asked again at every call (the monitors wake on input, which the
    // caller then has in hand), awake at most once per kDisplayAwakeKeptFor. The X screen saver's
    // switching, which usually comes with DPMS's, is told through DisplayStateMayHaveChanged.
    bool DisplayAsleep();
    void DisplayStateMayHaveChanged() { displayAsleep_.reset(); }
    static constexpr std::chrono::milliseconds kDisplayAwakeKeptFor{3000};

  private:
    std::optional<PointerPosition> PointerByXlib() const;

    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    std::unique_ptr<xcb_connection_t, Disconnect> own_;
    std::uint32_t root_ = 0;
    _XDisplay* display_;
    bool dpms_ = false;
    std::optional<bool> displayAsleep_;
    std::chrono::steady_clock::time_point displayAskedAt_;
};

}  // namespace qt
