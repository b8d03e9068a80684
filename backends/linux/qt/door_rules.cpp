/*
 * Picks one place to show the tray icon and rewrites menu captions from the "&" access-key markup
 * to the "_" markup that dbusmenu uses.
 */
#include "backends/linux/qt/door_rules.h"

namespace qt {

Door ChooseDoor(bool statusNotifierWatcher, bool xembedTray) {
    if (statusNotifierWatcher) return Door::StatusNotifierHost;
    return xembedTray ? Door::XEmbedTray : Door::None;
}

std::string DBusMenuLabel(const std::string& caption) {
    std::string label;
    label.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '_') {
            label += "__";
        } else if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
            label += '&';
            ++i;
        } else if (c == '&' && i + 1 < caption.size()) {
            label += '_';
        } else {
            label += c;
        }
    }
    return label;
}

}  // namespace qt
