/* Hides the pointer the way a video player does: a window with a blank cursor under it, until killed. */
#include <X11/Xlib.h>
#include <unistd.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes = {0};
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, root, 0, 0, 1024, 768, 0, CopyFromParent, InputOnly, CopyFromParent,
                                  CWOverrideRedirect, &attributes);
    char bits = 0;
    Pixmap blank = XCreateBitmapFromData(display, window, &bits, 1, 1);
    XColor black = {0};
    Cursor cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XDefineCursor(display, window, cursor);
    XMapRaised(display, window);
    XFlush(display);
    pause();
    return 0;
}
