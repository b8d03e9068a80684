#pragma once

#include <optional>

// Xlib's display type, declared here so that no Xlib macro (Bool, Status, None...) reaches Qt code.
struct _XDisplay;

namespace qt {

// Whether an X server answers on this display name (null: $DISPLAY).
bool X11DisplayAnswers(const char* name);

// Reads from the X server what the poll needs: the pointer and whether it is hidden.
// The display belongs to Qt; this only borrows it.
class X11Session {
  public:
    explicit X11Session(_XDisplay* display);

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

  private:
    _XDisplay* display_;
};

}  // namespace qt
