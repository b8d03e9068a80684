#pragma once

#include <memory>

#include "backends/linux/wayland/protocols.h"

namespace qt::wayland {

// Ends one protocol object with its destructor request (or frees its proxy where it has none).
struct WlDeleter {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
    void operator()(wl_compositor* compositor) const { wl_compositor_destroy(compositor); }
    void operator()(wl_shm* shm) const { wl_shm_destroy(shm); }
    void operator()(wl_output* output) const;  // by the version bound
    void operator()(wl_surface* surface) const { wl_surface_destroy(surface); }
    void operator()(wl_buffer* buffer) const { wl_buffer_destroy(buffer); }
    void operator()(zwlr_layer_shell_v1* shell) const;  // by the version bound
    void operator()(zwlr_layer_surface_v1* surface) const { zwlr_layer_surface_v1_destroy(surface); }
    void operator()(wp_viewporter* viewporter) const { wp_viewporter_destroy(viewporter); }
    void operator()(wp_viewport* viewport) const { wp_viewport_destroy(viewport); }
    void operator()(wp_fractional_scale_manager_v1* manager) const {
        wp_fractional_scale_manager_v1_destroy(manager);
    }
    void operator()(wp_fractional_scale_v1* scale) const { wp_fractional_scale_v1_destroy(scale); }
    void operator()(zxdg_output_manager_v1* manager) const { zxdg_output_manager_v1_destroy(manager); }
    void operator()(zxdg_output_v1* output) const { zxdg_output_v1_destroy(output); }
};

// One protocol object, owned.
template <typename T>
using WlPtr = std::unique_ptr<T, WlDeleter>;

}  // namespace qt::wayland
