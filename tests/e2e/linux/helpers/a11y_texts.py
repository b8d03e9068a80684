#!/usr/bin/python3
"""Reads the program's texts as an assistive tool sees them, over the AT-SPI bus.

    a11y_texts.py window TITLE        the shown window titled TITLE
    a11y_texts.py menu COMMAND...     the popup menu that COMMAND (such as a tray click) opens

Prints one line per shown control, "ROLE<TAB>NAME<TAB>X Y W H" in screen pixels, then checks that
every control lies inside its window and, where the control exports its text, that the text's first
and last characters lie inside the control. Exits 1 with the offending controls named, 2 when the
window or menu is not found.
"""
import subprocess
import sys

import pyatspi
from gi.repository import GLib

APP_NAME = "quillmark"


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def shown(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def text_runs_out(acc, box):
    """The text's first or last character drawn outside BOX, or None when it fits or has no text."""
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    n = text.characterCount
    if n == 0:
        return None
    for i in (0, n - 1):
        c = text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS)
        if c[2] > 0 and not inside(c, box):
            return f"character {i} at {c} outside {box}"
    return None


def report(window):
    frame = extents(window)
    faults = []

    def walk(acc):
        for child in acc:
            if child is None or not shown(child):
                continue
            box = extents(child)
            role, name = child.getRoleName(), child.name or ""
            print(f"{role}\t{name}\t{' '.join(map(str, box))}")
            if box[2] > 0 and not inside(box, frame):
                faults.append(f"{role} '{name}' at {box} runs past its window {frame}")
            fault = text_runs_out(child, box)
            if fault:
                faults.append(f"{role} '{name}': {fault}")
            walk(child)

    walk(window)
    for fault in faults:
        print("FAULT:", fault, file=sys.stderr)
    return 1 if faults else 0


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP_NAME:
            return app
    return None


def read_window(title):
    app = program()
    if app is None:
        print(f"no application named {APP_NAME} on the accessibility bus", file=sys.stderr)
        return 2
    for window in app:
        if window is not None and window.name == title and shown(window):
            return report(window)
    names = [w.name for w in app if w is not None]
    print(f"no shown window titled '{title}'; the program's windows: {names}", file=sys.stderr)
    return 2


def read_menu(command):
    """Qt leaves popup menus out of the application's children; an assistive tool meets them
    through the event that says they are shown."""
    menus = []

    def on_event(event):
        source = event.source
        if source is not None and event.detail1 == 1 and source.getRole() == pyatspi.ROLE_POPUP_MENU:
            menus.append(source)
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing")
    GLib.timeout_add(300, lambda: subprocess.Popen(command) and False)
    GLib.timeout_add(10000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    if not menus:
        print("no popup menu was shown within 10 s", file=sys.stderr)
        return 2
    return report(menus[0])


def main(argv):
    if len(argv) >= 3 and argv[1] == "window":
        return read_window(argv[2])
    if len(argv) >= 3 and argv[1] == "menu":
        return read_menu(argv[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
