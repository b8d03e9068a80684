#include "backends/linux/wayland/layer_surface.h"

#include <algorithm>
#include <limits>

#include "backends/linux/wayland/output_rules.h"

namespace qt::wayland {

namespace {

constexpr const char* kNamespace = "quillmark-marker";
// One buffer shown, one the compositor may still read, one to paint: more never helps.
constexpr std::size_t kMostBuffers = 3;

std::uint32_t Positive(int length) {
    return static_cast<std::uint32_t>(std::max(1, length));
}

}  // namespace

const zwlr_layer_surface_v1_listener LayerSurface::kLayerListener = {
    .configure = [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t,
                    std::uint32_t) { static_cast<LayerSurface*>(data)->Configured(serial); },
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->closed_ = true; },
};

const wp_fractional_scale_v1_listener LayerSurface::kScaleListener = {
    .preferred_scale = [](void* data, wp_fractional_scale_v1*,
                          std::uint32_t scale) { static_cast<LayerSurface*>(data)->ScaleChanged(scale); },
};

std::unique_ptr<LayerSurface> LayerSurface::Create(Connection& connection, const Output& output,
                                                   forms::Size size, forms::Point margin, Painter painter) {
    if (!connection.OffersLayerShell()) return nullptr;
    std::unique_ptr<LayerSurface> self(new LayerSurface(connection, output, std::move(painter)));
    wl_surface* surface = wl_compositor_create_surface(connection.Compositor());
    self->surface_.reset(surface);
    if (connection.Viewporter()) {
        self->viewport_.reset(wp_viewporter_get_viewport(connection.Viewporter(), surface));
        if (connection.FractionalScales()) {
            self->fractionalScale_.reset(
                wp_fractional_scale_manager_v1_get_fractional_scale(connection.FractionalScales(), surface));
            wp_fractional_scale_v1_add_listener(self->fractionalScale_.get(), &kScaleListener, self.get());
        }
    }
    // An empty input region: the pointer and its clicks go through to what lies beneath.
    wl_region* nowhere = wl_compositor_create_region(connection.Compositor());
    wl_surface_set_input_region(surface, nowhere);
    wl_region_destroy(nowhere);

    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        connection.LayerShell(), surface, output.Handle(), ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
    self->layer_.reset(layer);
    zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, self.get());
    zwlr_layer_surface_v1_set_anchor(layer,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed from the output's very corner, not moved aside for panels.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    zwlr_layer_surface_v1_set_size(layer, Positive(size.width), Positive(size.height));
    zwlr_layer_surface_v1_set_margin(layer, margin.y, 0, 0, margin.x);
    self->size_ = size;
    self->margin_ = margin;
    // The first commit carries no buffer; the compositor answers with a configure.
    wl_surface_commit(surface);
    connection.Flush();
    return self;
}

LayerSurface::LayerSurface(Connection& connection, const Output& output, Painter painter)
    : connection_(connection),
      outputName_(output.Name()),
      outputScale_(output.Scale()),
      painter_(std::move(painter)) {}

LayerSurface::~LayerSurface() {
    buffers_.clear();
    fractionalScale_.reset();
    viewport_.reset();
    layer_.reset();
    surface_.reset();
    connection_.Flush();
}

void LayerSurface::Update(forms::Size size, forms::Point margin, bool repaint) {
    if (closed_ || connection_.Lost()) return;
    const bool resized = size != size_;
    if (resized) zwlr_layer_surface_v1_set_size(layer_.get(), Positive(size.width), Positive(size.height));
    if (margin != margin_) zwlr_layer_surface_v1_set_margin(layer_.get(), margin.y, 0, 0, margin.x);
    size_ = size;
    margin_ = margin;
    // Before the first configure the state waits for the commit that brings the first buffer.
    if (!configured_) return;
    if (resized || repaint) return PaintAndCommit();
    wl_surface_commit(surface_.get());
    connection_.Flush();
}

void LayerSurface::Configured(std::uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(layer_.get(), serial);
    if (configured_) return;  // the size is ours to choose, and it was
    configured_ = true;
    PaintAndCommit();
}

void LayerSurface::ScaleChanged(std::uint32_t scale120) {
    if (scale120 == preferredScale120_) return;
    preferredScale120_ = scale120;
    if (configured_ && !closed_) PaintAndCommit();
}

std::uint32_t LayerSurface::Scale120() const {
    if (preferredScale120_ > 0) return preferredScale120_;
    const Output* output = connection_.OutputNamed(outputName_);
    const int scale = output ? output->Scale() : outputScale_;
    return static_cast<std::uint32_t>(scale) * kScaleDenominator;
}

// Without a viewport the buffer scale must be whole: the output's own, which it reports even when
// the compositor scales it by a fraction (it then scales the buffer down a little).
void LayerSurface::PaintAndCommit() {
    const std::uint32_t scale120 = Scale120();
    const int wholeScale = static_cast<int>((scale120 + kScaleDenominator - 1) / kScaleDenominator);
    const QSize pixels =
        viewport_ ? QSize(BufferLength(size_.width, scale120), BufferLength(size_.height, scale120))
                  : QSize(std::max(1, size_.width) * wholeScale, std::max(1, size_.height) * wholeScale);
    ShmBuffer* buffer = FreeBuffer(pixels);
    paintWaits_ = buffer == nullptr;
    if (!buffer) {
        // The look waits for a buffer the compositor gives back; a move goes now.
        wl_surface_commit(surface_.get());
        connection_.Flush();
        return;
    }
    QImage& image = buffer->Image();
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(static_cast<double>(pixels.width()) / std::max(1, size_.width),
                      static_cast<double>(pixels.height()) / std::max(1, size_.height));
        painter_(painter, size_);
    }
    if (viewport_) {
        wp_viewport_set_destination(viewport_.get(), std::max(1, size_.width), std::max(1, size_.height));
        wl_surface_set_buffer_scale(surface_.get(), 1);
    } else {
        wl_surface_set_buffer_scale(surface_.get(), wholeScale);
    }
    wl_surface_attach(surface_.get(), buffer->Handle(), 0, 0);
    wl_surface_damage_buffer(surface_.get(), 0, 0, std::numeric_limits<std::int32_t>::max(),
                             std::numeric_limits<std::int32_t>::max());
    buffer->Attached();
    wl_surface_commit(surface_.get());
    connection_.Flush();
}

// A buffer the compositor is done with, of the size asked; one is made when none is free and there
// are not too many. Free buffers of another size go. None when all are held.
ShmBuffer* LayerSurface::FreeBuffer(QSize pixels) {
    std::erase_if(buffers_, [pixels](const std::unique_ptr<ShmBuffer>& buffer) {
        return !buffer->Busy() && buffer->PixelSize() != pixels;
    });
    for (const auto& buffer : buffers_) {
        if (!buffer->Busy()) return buffer.get();
    }
    if (buffers_.size() >= kMostBuffers) return nullptr;
    std::unique_ptr<ShmBuffer> made = ShmBuffer::Create(connection_.Shm(), pixels);
    if (!made) return nullptr;
    made->OnReleased([this] {
        if (paintWaits_ && !closed_) PaintAndCommit();
    });
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

}  // namespace qt::wayland
