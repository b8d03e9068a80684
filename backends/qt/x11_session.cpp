#include "backends/qt/x11_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

namespace qt {

namespace {

struct XFreeDeleter {
    void operator()(void* data) const {
        if (data) XFree(data);
    }
};

}  // namespace

bool X11DisplayAnswers(const char* name) {
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

X11Session::X11Session(_XDisplay* display) : display_(display) {}

std::optional<X11Session::PointerPosition> X11Session::Pointer() const {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &windowX,
                       &windowY, &buttons)) {
        return std::nullopt;
    }
    return PointerPosition{rootX, rootY};
}

std::optional<bool> X11Session::PointerHidden() const {
    const std::unique_ptr<XFixesCursorImage, XFreeDeleter> image(XFixesGetCursorImage(display_));
    if (!image) return std::nullopt;
    const unsigned long count = static_cast<unsigned long>(image->width) * image->height;
    for (unsigned long i = 0; i < count; ++i) {
        if ((image->pixels[i] >> 24) != 0) return false;  // pixels are ARGB in unsigned longs
    }
    return true;
}

}  // namespace qt
