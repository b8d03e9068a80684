#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <functional>
#include <memory>

#include "backends/linux/wayland/protocols.h"
#include "backends/linux/wayland/wl_ptr.h"

namespace qt::wayland {

// Pixels in shared memory that the compositor reads: premultiplied ARGB, 32 bits a pixel, with a
// QImage over the same memory to paint into. The compositor holds it from an attach until it
// releases it, and meanwhile it must not be painted.
class ShmBuffer {
  public:
    // Nothing when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, QSize pixels);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Handle() const { return buffer_.get(); }
    QImage& Image() { return image_; }
    QSize PixelSize() const { return image_.size(); }
    bool Busy() const { return busy_; }
    // The buffer goes to the compositor with the next commit.
    void Attached() { busy_ = true; }
    // Called when the compositor gives the buffer back.
    void OnReleased(std::function<void()> released) { released_ = std::move(released); }

  private:
    ShmBuffer(void* memory, std::size_t bytes, QSize pixels);
    static const wl_buffer_listener kListener;

    void* memory_;
    std::size_t bytes_;
    QImage image_;
    WlPtr<wl_buffer> buffer_;
    bool busy_ = false;
    std::function<void()> released_;
};

}  // namespace qt::wayland
