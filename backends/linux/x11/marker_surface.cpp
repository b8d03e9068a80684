/*
 * Puts a child window over the marker's X window, on Qt's own XCB connection, and has the server
 * paint it by setting its background pixel. Create reads the parent's visual and accepts only
 * TrueColor, keeping the red, green and blue masks that PixelOf uses to turn a colour into a pixel
 * value. The window stays unmapped until the first Fill, which maps it; later Fills clear it to
 * redraw it, and Hide unmaps it. Each method flushes, so its requests reach the server at once.
 */
#include "backends/linux/x11/marker_surface.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <qguiapplication_platform.h>

#include "backends/linux/x11/x_deleters.h"

namespace qt {

namespace {

// Walks every screen, then each depth, then each visual, returning the first with a matching id,
// or nullptr when none has it.
const xcb_visualtype_t* FindVisual(xcb_connection_t* connection, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) return visuals.data;
            }
        }
    }
    return nullptr;
}

// A channel of 0..255 scaled into the bits of its mask.
std::uint32_t Channel(int value, std::uint32_t mask) {
    // A zero mask gives 0 here, before countr_zero, which would return 32 for it.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    // Rounds to the nearest step. For mask 0xF800, shift is 11 and top is 31: 255 gives (7905 +
    // 127) / 255 = 31, which is 0xF800, and 128 gives (3968 + 127) / 255 = 16.
    return ((static_cast<std::uint32_t>(value) * top + 127) / 255) << shift;
}

}  // namespace

std::unique_ptr<MarkerSurface> MarkerSurface::Create(std::uint32_t parentWindow, QSize size) {
    // qGuiApp is null before a QGuiApplication exists, and nativeInterface gives null when Qt is
    // not running on XCB.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || parentWindow == 0) return nullptr;
    const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeDeleter> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, parentWindow), nullptr));
    if (!attributes) return nullptr;
    const xcb_visualtype_t* visual = FindVisual(connection, attributes->visual);
    // Only in TrueColor is a pixel value built straight from the channel masks; other classes
    // would need a colormap.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return nullptr;

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {0};  // black until the first colour
    // Width and height are clamped to at least 1, because X refuses a zero-sized window.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parentWindow, 0, 0,
                      static_cast<std::uint16_t>(std::max(1, size.width())),
                      static_cast<std::uint16_t>(std::max(1, size.height())), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    return std::unique_ptr<MarkerSurface>(
        new MarkerSurface(connection, window, {visual->red_mask, visual->green_mask, visual->blue_mask}));
}

MarkerSurface::MarkerSurface(xcb_connection_t* connection, std::uint32_t window, ChannelMasks masks)
    : connection_(connection), window_(window), masks_(masks) {}

MarkerSurface::~MarkerSurface() {
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
}

std::uint32_t MarkerSurface::PixelOf(forms::Color color) const {
    return Channel(forms::RedOf(color), masks_.red) | Channel(forms::GreenOf(color), masks_.green) |
           Channel(forms::BlueOf(color), masks_.blue);
}

void MarkerSurface::Fill(forms::Color color) {
    const std::uint32_t pixel = PixelOf(color);
    xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXEL, &pixel);
    if (mapped_) {
        // Zero width and height clear the whole window, repainting it with the new background.
        xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
    } else {
        xcb_map_window(connection_, window_);  // the server fills it as it maps it
        mapped_ = true;
    }
    xcb_flush(connection_);
}

void MarkerSurface::Hide() {
    // Hide before any Fill does nothing.
    if (!mapped_) return;
    xcb_unmap_window(connection_, window_);
    xcb_flush(connection_);
    mapped_ = false;
}

void MarkerSurface::Resize(QSize size) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(std::max(1, size.width())),
                                    static_cast<std::uint32_t>(std::max(1, size.height()))};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection_);
}

}  // namespace qt
