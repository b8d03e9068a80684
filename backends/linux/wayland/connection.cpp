/*
 * Keeps the program's own Wayland connection. Open connects, learns the globals through the
 * registry listener in two round trips, and then ties the socket to Qt notifiers: ReadAndDispatch
 * runs when data arrives, and Flush runs when the socket can take more. Global binds each known
 * interface at the lower of the offered and written-for versions and makes an Output for each
 * wl_output. Each Output gathers wl_output and xdg-output events and counts as described after its
 * first done; only described outputs reach the queries. Any failed read, dispatch or flush goes to
 * Lose, which marks the connection lost once and stops both notifiers.
 */
#include "backends/linux/wayland/connection.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "backends/linux/wayland/output_rules.h"

namespace qt::wayland {

namespace {

// The versions this code is written against; a compositor's newer ones add nothing it uses.
constexpr std::uint32_t kCompositorVersion = 4;  // wl_surface.damage_buffer
// wl_shm is always asked for at version 1, whatever newer version is offered.
constexpr std::uint32_t kShmVersion = 1;
constexpr std::uint32_t kOutputVersion = 3;  // done, scale, release
constexpr std::uint32_t kLayerShellVersion = 3;
constexpr std::uint32_t kXdgOutputVersion = 3;

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted) {
    // Binds at the lower of the two versions: a wl_output offered at 4 is bound at 3, while one
    // offered at 2 stays at 2. That is why the deleters check the proxy's own version.
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// What libwayland knows of why the connection failed: the protocol error the compositor sent (the
// interface, the object and the interface's error code), else the system's error.
std::string ConnectionErrorText(wl_display* display) {
    // The display keeps its first fatal error. EPROTO means the compositor sent a protocol error,
    // which the next call describes.
    const int error = wl_display_get_error(display);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t object = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &object);
        return "protocol error " + std::to_string(code) + " on " +
               (interface ? interface->name : "an unknown object") + "@" + std::to_string(object);
    }
    // When the display recorded nothing, errno from the call that failed is the only clue.
    return error != 0 ? std::strerror(error) : std::strerror(errno);
}

}  // namespace

void WlDeleter::operator()(zwlr_layer_shell_v1* shell) const {
    // Only layer-shell objects at the destroy request's version can send it. Older ones are freed
    // on the client side alone with wl_proxy_destroy, which sends nothing.
    if (zwlr_layer_shell_v1_get_version(shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
        zwlr_layer_shell_v1_destroy(shell);
    } else {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
    }
}

void WlDeleter::operator()(wl_output* output) const {
    // wl_output.release exists from version 3. An output bound at version 2 only has its proxy
    // destroyed.
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output);
    } else {
        wl_output_destroy(output);
    }
}

// Output

const wl_output_listener Output::kOutputListener = {
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
           const char*, const char*, std::int32_t) {
            // The position is in the compositor's global space. Area uses it only while xdg-output
            // has given no positive size.
            static_cast<Output*>(data)->position_ = {x, y};
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            // Only the current mode is kept, so other modes the output lists cannot overwrite the
            // size.
            if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<Output*>(data)->mode_ = {width, height};
        },
    .done =
        [](void* data, wl_output*) {
            auto* self = static_cast<Output*>(data);
            // described_ is set at the first done and never cleared. changed_ then fires at every
            // done, the first included.
            self->described_ = true;
            if (self->changed_) self->changed_();
        },
    .scale = [](void* data, wl_output*,
                std::int32_t factor) { static_cast<Output*>(data)->scale_ = std::max(1, factor); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// xdg-output's changes come with wl_output's done (version 3), which tells of them.
const zxdg_output_v1_listener Output::kXdgOutputListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
            static_cast<Output*>(data)->logicalPosition_ = {x, y};
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
            // A zero width or height keeps Area on the wl_output fallback.
            static_cast<Output*>(data)->logicalSize_ = {width, height};
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

Output::Output(wl_output* output, std::uint32_t name, zxdg_output_manager_v1* xdgOutputs)
    : output_(output), name_(name) {
    // The listener's data is this object, which is why Outputs live behind unique_ptr and cannot
    // be copied.
    wl_output_add_listener(output, &kOutputListener, this);
    FollowXdgOutput(xdgOutputs);
}

void Output::FollowXdgOutput(zxdg_output_manager_v1* xdgOutputs) {
    // Returns early without a manager or when an xdg_output exists already. Global can therefore
    // call this for every output when the manager arrives late without making a second one.
    if (!xdgOutputs || xdgOutput_) return;
    xdgOutput_.reset(zxdg_output_manager_v1_get_xdg_output(xdgOutputs, output_.get()));
    zxdg_output_v1_add_listener(xdgOutput_.get(), &kXdgOutputListener, this);
}

forms::Rect Output::Area() const {
    if (xdgOutput_ && logicalSize_.width > 0 && logicalSize_.height > 0) {
        return {logicalPosition_.x, logicalPosition_.y, logicalSize_.width, logicalSize_.height};
    }
    // Example: a 3840x2160 mode at scale 2 placed at (1920, 0) gives {1920, 0, 1920, 1080}.
    // Integer division drops any remainder.
    return {position_.x, position_.y, mode_.width / scale_, mode_.height / scale_};
}

// Connection

const wl_registry_listener Connection::kRegistryListener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            static_cast<Connection*>(data)->Global(registry, name, interface, version);
        },
    .global_remove = [](void* data, wl_registry*,
                        std::uint32_t name) { static_cast<Connection*>(data)->GlobalRemoved(name); },
};

std::unique_ptr<Connection> Connection::Open() {
    // A null name makes libwayland take WAYLAND_DISPLAY, or its default socket.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<Connection> connection(new Connection(display));
    // The first round trip brings the globals, the second what the outputs tell of themselves. Both
    // happen once, at start, and the compositor answers at once.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) return nullptr;
    // Both notifiers watch the same socket. The write notifier starts disabled, and Flush enables
    // it only when a flush met EAGAIN.
    const int fd = wl_display_get_fd(display);
    Connection* self = connection.get();
    connection->readable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The lambdas hold a raw pointer to the connection. This works because the notifiers are owned
    // by the connection and reset first in its destructor.
    QObject::connect(connection->readable_.get(), &QSocketNotifier::activated,
                     [self] { self->ReadAndDispatch(); });
    connection->writable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    connection->writable_->setEnabled(false);
    QObject::connect(connection->writable_.get(), &QSocketNotifier::activated, [self] { self->Flush(); });
    return connection;
}

// The registry request is only queued here. Its globals arrive during Open's first round trip,
// after the listener is in place.
Connection::Connection(wl_display* display) : display_(display), registry_(wl_display_get_registry(display)) {
    wl_registry_add_listener(registry_.get(), &kRegistryListener, this);
}

Connection::~Connection() {
    // The notifiers go before the objects and the display they watch.
    readable_.reset();
    writable_.reset();
    // Outputs hold xdg_output objects made by the manager, so they go before it. Each destroy
    // request is queued and sent by the flush at the end.
    outputs_.clear();
    xdgOutputs_.reset();
    fractionalScales_.reset();
    viewporter_.reset();
    layerShell_.reset();
    shm_.reset();
    compositor_.reset();
    registry_.reset();
    // A lost connection would only fail to flush again. display_ itself is freed afterwards, as
    // the first-declared member.
    if (!lost_) wl_display_flush(display_.get());
}

void Connection::Global(wl_registry* registry, std::uint32_t name, const char* interface,
                        std::uint32_t version) {
    const auto is = [interface](const wl_interface& known) {
        return std::strcmp(interface, known.name) == 0;
    };
    if (is(wl_compositor_interface)) {
        // A compositor below version 4 leaves compositor_ empty, so OffersLayerShell stays false.
        if (version >= kCompositorVersion)
            compositor_.reset(
                Bind<wl_compositor>(registry, name, wl_compositor_interface, version, kCompositorVersion));
    } else if (is(wl_shm_interface)) {
        shm_.reset(Bind<wl_shm>(registry, name, wl_shm_interface, version, kShmVersion));
    } else if (is(zwlr_layer_shell_v1_interface)) {
        layerShell_.reset(Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version,
                                                    kLayerShellVersion));
    } else if (is(wp_viewporter_interface)) {
        // Version 1 of the viewporter and of the fractional-scale manager is all this asks for.
        viewporter_.reset(Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1));
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
        fractionalScales_.reset(Bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1));
    } else if (is(zxdg_output_manager_v1_interface)) {
        xdgOutputs_.reset(Bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface,
                                                       version, kXdgOutputVersion));
        // Outputs announced before the manager ask for their logical areas now.
        for (const auto& output : outputs_) output->FollowXdgOutput(xdgOutputs_.get());
    } else if (is(wl_output_interface) && version >= 2) {
        // Outputs below version 2 are passed over. When the manager is bound already, the new
        // Output asks for its xdg output at once.
        auto output = std::make_unique<Output>(
            Bind<wl_output>(registry, name, wl_output_interface, version, kOutputVersion), name,
            xdgOutputs_.get());
        // The callback captures the connection, which owns the Output and so outlives it.
        output->OnChanged([this] { OutputsChanged(); });
        outputs_.push_back(std::move(output));
    }
}

void Connection::GlobalRemoved(std::uint32_t name) {
    // Only outputs are removed by name. Another global's removal finds nothing here, and no
    // callback fires.
    const auto gone =
        std::remove_if(outputs_.begin(), outputs_.end(),
                       [name](const std::unique_ptr<Output>& output) { return output->Name() == name; });
    if (gone == outputs_.end()) return;
    outputs_.erase(gone, outputs_.end());
    OutputsChanged();
}

void Connection::OutputsChanged() {
    if (outputsChanged_) outputsChanged_();
}

std::vector<const Output*> Connection::Outputs() const {
    // Announced outputs still waiting for their first done are left out, so callers never see a
    // zero mode or size.
    std::vector<const Output*> described;
    for (const auto& output : outputs_) {
        if (output->Described()) described.push_back(output.get());
    }
    return described;
}

std::vector<forms::Rect> Connection::OutputAreas() const {
    std::vector<forms::Rect> areas;
    for (const Output* output : Outputs()) areas.push_back(output->Area());
    return areas;
}

std::optional<forms::Rect> Connection::OutputAreaAt(forms::Point point) const {
    const std::vector<forms::Rect> areas = OutputAreas();
    // An empty list gives no index, so no area is returned.
    const std::optional<std::size_t> chosen = OutputNearest(areas, point);
    if (!chosen) return std::nullopt;
    return areas[*chosen];
}

// Looks only among described outputs, so an output not yet described gives null and LayerSurface
// falls back to the scale it saved.
const Output* Connection::OutputNamed(std::uint32_t name) const {
    for (const Output* output : Outputs()) {
        if (output->Name() == name) return output;
    }
    return nullptr;
}

// Called when the socket has data, so the read takes what is there and does not wait. Events queued
// by an earlier read are dispatched before reading, as libwayland's reading protocol asks.
void Connection::ReadAndDispatch() {
    wl_display* display = display_.get();
    // prepare_read fails while events are already queued. Those are dispatched first, then it is
    // tried again.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return Lose();
    }
    // Dispatching after the read runs the handlers for what arrived. The flush that follows sends
    // any requests they made.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return Lose();
    Flush();
}

void Connection::Flush() {
    if (lost_) return;
    // A full send turns the write notifier off. EAGAIN means the socket buffer is full, so the
    // notifier calls Flush again once it is writable. Any other error loses the connection.
    if (wl_display_flush(display_.get()) >= 0) {
        writable_->setEnabled(false);
    } else if (errno == EAGAIN) {
        writable_->setEnabled(true);
    } else {
        Lose();
    }
}

// The marker goes for the rest of the run: one line says why, as the compositor told it.
void Connection::Lose() {
    // Runs only once, so the reason is printed a single time however many calls fail afterwards.
    if (lost_) return;
    lost_ = true;
    std::fprintf(stderr, "quillmark: the marker's Wayland connection ended: %s\n",
                 ConnectionErrorText(display_.get()).c_str());
    // Stopping both notifiers keeps a dead socket from waking the event loop again and again.
    readable_->setEnabled(false);
    writable_->setEnabled(false);
}

}  // namespace qt::wayland
