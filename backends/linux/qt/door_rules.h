#pragma once

#include <string>

namespace qt {

// Where the program's icon can be shown to the user: a StatusNotifierItem host on the session bus (a
// panel that draws the item and its exported menu), an XEmbed notification area on the X display, or
// neither (GNOME Shell without an extension for tray icons).
enum class Door { StatusNotifierHost, XEmbedTray, None };

// The one door the icon takes. A StatusNotifierItem watcher on the bus wins over an XEmbed tray: a panel
// that offers both (XFCE's, LXQt's) would otherwise show the icon twice. The watcher alone decides, as
// it does for Qt: a tray icon Qt makes while a watcher is there is a StatusNotifierItem, which cannot
// dock in an XEmbed tray.
Door ChooseDoor(bool statusNotifierWatcher, bool xembedTray);

// A menu caption as a StatusNotifierItem host shows it (dbusmenu): the access key marked with "_"
// instead of "&", "&&" a plain "&", a plain "_" doubled;
// a last "&" marks nothing and stays.
std::string DBusMenuLabel(const std::string& caption);

}  // namespace qt
