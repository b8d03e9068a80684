#pragma once

#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backends/linux/wayland/protocols.h"
#include "backends/linux/wayland/wl_ptr.h"
#include "forms/geometry.h"

namespace qt::wayland {

// One output as the compositor describes it: its area in the global logical space (from xdg-output,
// or from wl_output's position and mode divided by its scale) and the whole scale it asks of buffers.
class Output {
  public:
    Output(wl_output* output, std::uint32_t name, zxdg_output_manager_v1* xdgOutputs);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    wl_output* Handle() const { return output_.get(); }
    std::uint32_t Name() const { return name_; }
    forms::Rect Area() const;
    int Scale() const { return scale_; }
    // Whether the compositor has described it fully once.
    bool Described() const { return described_; }
    void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    // Asks for the logical area where the compositor offers xdg-output.
    void FollowXdgOutput(zxdg_output_manager_v1* xdgOutputs);

  private:
    static const wl_output_listener kOutputListener;
    static const zxdg_output_v1_listener kXdgOutputListener;

    WlPtr<wl_output> output_;
    WlPtr<zxdg_output_v1> xdgOutput_;
    std::uint32_t name_;
    forms::Point position_;         // wl_output's own, used without xdg-output
    forms::Size mode_;              // the current mode, in output pixels
    forms::Point logicalPosition_;  // xdg-output's
    forms::Size logicalSize_;
    int scale_ = 1;
    bool described_ = false;
    std::function<void()> changed_;
};

// The program's own connection to the Wayland compositor, beside whatever Qt uses: the globals the
// layer-shell marker needs and the outputs. Its events are read and dispatched from Qt's event loop
// when the socket has data; requests are sent at once, without waiting.
class Connection {
  public:
    // Connects to the compositor of WAYLAND_DISPLAY and learns its globals and outputs; nothing when
    // there is no compositor to connect to.
    static std::unique_ptr<Connection> Open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether the compositor offers everything a layer-shell surface needs.
    bool OffersLayerShell() const { return compositor_ && shm_ && layerShell_ && !lost_; }
    wl_compositor* Compositor() const { return compositor_.get(); }
    wl_shm* Shm() const { return shm_.get(); }
    zwlr_layer_shell_v1* LayerShell() const { return layerShell_.get(); }
    wp_viewporter* Viewporter() const { return viewporter_.get(); }
    wp_fractional_scale_manager_v1* FractionalScales() const { return fractionalScales_.get(); }

    // The outputs that the compositor has described, in the order it announced them.
    std::vector<const Output*> Outputs() const;
    // Their areas in the global logical space, in the same order.
    std::vector<forms::Rect> OutputAreas() const;
    // The area of the output that holds the point, or of the nearest one; none without outputs. What
    // the platform's monitor query answers on Wayland.
    std::optional<forms::Rect> OutputAreaAt(forms::Point point) const;
    const Output* OutputNamed(std::uint32_t name) const;
    // Called when an output comes, goes or changes.
    void OnOutputsChanged(std::function<void()> changed) { outputsChanged_ = std::move(changed); }

    // Sends the requests made so far; what the socket cannot take now goes when it can.
    void Flush();
    // The compositor went away or ended the connection; nothing more can be shown (the program goes on
    // without its marker, as the session is ending then).
    bool Lost() const { return lost_; }

  private:
    explicit Connection(wl_display* display);
    void ReadAndDispatch();
    void Lose();
    void Global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void GlobalRemoved(std::uint32_t name);
    void OutputsChanged();

    static const wl_registry_listener kRegistryListener;

    WlPtr<wl_display> display_;  // declared first, so that it goes after every object made on it
    WlPtr<wl_registry> registry_;
    WlPtr<wl_compositor> compositor_;
    WlPtr<wl_shm> shm_;
    WlPtr<zwlr_layer_shell_v1> layerShell_;
    WlPtr<wp_viewporter> viewporter_;
    WlPtr<wp_fractional_scale_manager_v1> fractionalScales_;
    WlPtr<zxdg_output_manager_v1> xdgOutputs_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    std::function<void()> outputsChanged_;
    bool lost_ = false;
};

}  // namespace qt::wayland
