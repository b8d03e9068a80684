#pragma once

#include <QSize>
#include <cstdint>
#include <memory>

#include "forms/geometry.h"

struct xcb_connection_t;

namespace qt {

// A plain X window laid over the whole marker, which the X server itself fills with the flash
// colour: a colour change is two small requests, where Qt would paint an image and send it. It has
// no content of its own, so nothing of it can be stale after an exposure either. Made over a
// TrueColor window only; elsewhere Create gives nothing and Qt paints.
class MarkerSurface {
  public:
    static std::unique_ptr<MarkerSurface> Create(std::uint32_t parentWindow, QSize size);
    ~MarkerSurface();
    MarkerSurface(const MarkerSurface&) = delete;
    MarkerSurface& operator=(const MarkerSurface&) = delete;

    // Shows the colour over the whole marker (the marker's own shape clips it).
    void Fill(forms::Color color);
    // Lets what Qt paints show: the distance label.
    void Hide();
    void Resize(QSize size);

  private:
    struct ChannelMasks {
        std::uint32_t red;
        std::uint32_t green;
        std::uint32_t blue;
    };
    MarkerSurface(xcb_connection_t* connection, std::uint32_t window, ChannelMasks masks);
    std::uint32_t PixelOf(forms::Color color) const;

    xcb_connection_t* connection_;
    std::uint32_t window_;
    ChannelMasks masks_;
    bool mapped_ = false;
};

}  // namespace qt
