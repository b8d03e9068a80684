// A plain Wayland window for the layer-shell marker's end-to-end cases: full-screen, filled with one
// grey, it prints "press X Y" (surface coordinates) for every pointer button pressed on it, and
// "shown" once it is first drawn. It is what lies beneath the marker: its grey must show around the
// marker's ellipse, and a click on the marker must reach it. Holding the keyboard focus, it prints
// "key N" (the evdev key code) for every key pressed while it has it: a key the compositor gave to
// another program instead never shows here. With --hide-cursor it hides the pointer over itself, as
// a video player does (no cursor image: wl_pointer.set_cursor with no surface).
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

// An opaque grey in the 32-bit layout of WL_SHM_FORMAT_ARGB8888, which GreyBuffer uses.
constexpr std::uint32_t kGrey = 0xFF808080;

// The Target is the user data shared by every listener except the keyboard's. Width and height are
// filled by the toplevel configure and drawn by the surface configure. The x and y fields hold the
// last pointer position, which a button press prints.
struct Target {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    int width = 0;
    int height = 0;
    double x = 0;
    double y = 0;
    bool shown = false;
    bool closed = false;
    bool hideCursor = false;
};

// Binds the four globals this window needs at fixed versions. The versions limit which events can
// arrive, which is why the listeners can leave newer events null.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* t = static_cast<Target*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        t->compositor =
            static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        t->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        t->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        t->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
}

// A removed global is ignored; none of the bound ones is expected to go away during a test.
const wl_registry_listener kRegistry = {.global = Global,
                                        .global_remove = [](void*, wl_registry*, std::uint32_t) {}};

// xdg_wm_base asks for a pong to each ping, or the compositor may treat the window as
// unresponsive.
const xdg_wm_base_listener kWmBase = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};

// Fills a shared-memory file with grey and wraps it in a buffer. For 1920 by 1080, the stride is
// 7680 and the size is 8,294,400 bytes. It returns nullptr if memfd_create, ftruncate or mmap
// fails.
wl_buffer* GreyBuffer(wl_shm* shm, int width, int height) {
    const int stride = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("click-target", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) < 0) return nullptr;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(memory);
    // Writes one 32-bit pixel per four bytes: bytes / 4 pixels in all.
    for (std::size_t i = 0; i < bytes / 4; ++i) pixels[i] = kGrey;
    munmap(memory, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Acks before drawing, as the configure sequence expects. Each configure replaces the buffer with
// a new one at the current size.
void Configure(void* data, xdg_surface* xdgSurface, std::uint32_t serial) {
    auto* t = static_cast<Target*>(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    // Nothing is drawn until a toplevel configure has given a positive size; before that, width
    // and height are still 0.
    if (t->width <= 0 || t->height <= 0) return;
    if (t->buffer) wl_buffer_destroy(t->buffer);
    t->buffer = GreyBuffer(t->shm, t->width, t->height);
    wl_surface_attach(t->surface, t->buffer, 0, 0);
    wl_surface_damage(t->surface, 0, 0, t->width, t->height);
    wl_surface_commit(t->surface);
    // "shown W H" is printed only on the first draw, so later configures (for example a resize)
    // print nothing.
    if (!t->shown) std::printf("shown %d %d\n", t->width, t->height);
    t->shown = true;
    std::fflush(stdout);
}

const xdg_surface_listener kXdgSurface = {.configure = Configure};

// The toplevel configure comes before the xdg_surface configure that ends the sequence, so the
// size stored here is ready when Configure draws. A zero width or height keeps the earlier size.
const xdg_toplevel_listener kToplevel = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
            auto* t = static_cast<Target*>(data);
            if (width > 0 && height > 0) {
                t->width = width;
                t->height = height;
            }
        },
    .close = [](void* data, xdg_toplevel*) { static_cast<Target*>(data)->closed = true; },
    .configure_bounds = nullptr,  // newer than the version bound
    .wm_capabilities = nullptr,
};

// Enter and motion record surface-local positions. The button handler prints the last one, rounded
// by %.0f: 100.6 prints as 101.
const wl_pointer_listener kPointer = {
    .enter =
        [](void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
            auto* t = static_cast<Target*>(data);
            // With --hide-cursor, set_cursor with no surface, using the enter's serial, hides the
            // pointer each time it enters.
            if (t->hideCursor) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
            t->x = wl_fixed_to_double(x);
            t->y = wl_fixed_to_double(y);
        },
    .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            auto* t = static_cast<Target*>(data);
            t->x = wl_fixed_to_double(x);
            t->y = wl_fixed_to_double(y);
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            auto* t = static_cast<Target*>(data);
            // Only presses are printed; releases are ignored.
            if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
            std::printf("press %.0f %.0f\n", t->x, t->y);
            std::fflush(stdout);
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = nullptr,
    .axis_source = nullptr,
    .axis_stop = nullptr,
    .axis_discrete = nullptr,
    .axis_value120 = nullptr,
};

// The keymap fd is closed unused, because only raw evdev codes are printed. This client does no
// key repeat, so a held key prints once.
const wl_keyboard_listener kKeyboard = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key =
        [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
            // Only presses are printed; releases are ignored.
            if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
            std::printf("key %u\n", key);
            std::fflush(stdout);
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = nullptr,  // newer than the version bound
};

}  // namespace

// Exits with 2 when there is no compositor or a required global is missing. Otherwise it returns 0
// when the window is closed or dispatching fails.
int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("click_target: no Wayland compositor\n", stderr);
        return 2;
    }
    Target target;
    // Only the first argument is checked for the flag.
    target.hideCursor = argc > 1 && std::strcmp(argv[1], "--hide-cursor") == 0;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &target);
    // The round trip delivers the registry's globals, so the bindings are in place before they are
    // checked.
    wl_display_roundtrip(display);
    if (!target.compositor || !target.shm || !target.seat || !target.wmBase) {
        std::fputs("click_target: the compositor lacks a global this needs\n", stderr);
        return 2;
    }
    xdg_wm_base_add_listener(target.wmBase, &kWmBase, nullptr);
    wl_pointer* pointer = wl_seat_get_pointer(target.seat);
    wl_pointer_add_listener(pointer, &kPointer, &target);
    wl_keyboard* keyboard = wl_seat_get_keyboard(target.seat);
    // The key handler uses no state, so the keyboard listener gets no user data.
    wl_keyboard_add_listener(keyboard, &kKeyboard, nullptr);
    target.surface = wl_compositor_create_surface(target.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(target.wmBase, target.surface);
    xdg_surface_add_listener(xdgSurface, &kXdgSurface, &target);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, &target);
    xdg_toplevel_set_title(toplevel, "click target");
    // A null output lets the compositor choose where the window goes full-screen.
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    // A first commit without a buffer asks the compositor for the initial configure, which in turn
    // triggers the first draw.
    wl_surface_commit(target.surface);
    // Dispatch blocks until events come; a negative result means the connection failed.
    while (!target.closed && wl_display_dispatch(display) >= 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
