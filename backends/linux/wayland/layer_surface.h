#pragma once

#include <QPainter>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "backends/linux/wayland/connection.h"
#include "backends/linux/wayland/protocols.h"
#include "backends/linux/wayland/shm_buffer.h"
#include "backends/linux/wayland/wl_ptr.h"
#include "forms/geometry.h"

namespace qt::wayland {

// A surface in the overlay layer of one output, above every window (full-screen ones too), that
// takes neither the keyboard nor the pointer: clicks go to whatever lies beneath. It is anchored to
// the output's top-left corner and placed by its margins from there, so that a move is one commit
// with new margins. It is drawn crisp at the output's scale: at the fractional scale the compositor
// prefers (through a viewport), or else at the output's whole scale.
class LayerSurface {
  public:
    // Paints the surface's content, in logical pixels, onto a transparent image.
    using Painter = std::function<void(QPainter& painter, forms::Size size)>;

    // Nothing when the compositor refuses the surface. The surface shows once the compositor has
    // configured it.
    static std::unique_ptr<LayerSurface> Create(Connection& connection, const Output& output,
                                                forms::Size size, forms::Point margin, Painter painter);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    std::uint32_t OutputName() const { return outputName_; }
    // The compositor will show it no more (its output went away, for one).
    bool Closed() const { return closed_; }
    // Moves the surface to the margin and, when its size changed or asked, paints it anew; one
    // commit either way.
    void Update(forms::Size size, forms::Point margin, bool repaint);

  private:
    LayerSurface(Connection& connection, const Output& output, Painter painter);
    void Configured(std::uint32_t serial);
    void ScaleChanged(std::uint32_t scale120);
    // The scale to paint at, in 120ths, and whether a viewport makes it exact.
    std::uint32_t Scale120() const;
    void PaintAndCommit();
    ShmBuffer* FreeBuffer(QSize pixels);

    static const zwlr_layer_surface_v1_listener kLayerListener;
    static const wp_fractional_scale_v1_listener kScaleListener;

    Connection& connection_;
    std::uint32_t outputName_;
    int outputScale_;
    Painter painter_;
    WlPtr<wl_surface> surface_;
    WlPtr<zwlr_layer_surface_v1> layer_;
    WlPtr<wp_viewport> viewport_;
    WlPtr<wp_fractional_scale_v1> fractionalScale_;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    forms::Size size_;
    forms::Point margin_;
    std::uint32_t preferredScale120_ = 0;  // 0 until the compositor tells
    bool configured_ = false;
    bool closed_ = false;
    bool paintWaits_ = false;  // for a buffer that the compositor still holds
};

}  // namespace qt::wayland
