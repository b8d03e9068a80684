#include "backends/linux/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace qt::wayland {

namespace {

// An anonymous file closed when it goes out of scope; the pool keeps its own reference.
class AnonymousFile {
  public:
    explicit AnonymousFile(std::size_t bytes) : fd_(memfd_create("quillmark-marker", MFD_CLOEXEC)) {
        if (fd_ < 0) return;
        int result = 0;
        do {
            result = ftruncate(fd_, static_cast<off_t>(bytes));
        } while (result < 0 && errno == EINTR);
        if (result < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~AnonymousFile() {
        if (fd_ >= 0) close(fd_);
    }
    AnonymousFile(const AnonymousFile&) = delete;
    AnonymousFile& operator=(const AnonymousFile&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

const wl_buffer_listener ShmBuffer::kListener = {
    .release =
        [](void* data, wl_buffer*) {
            auto* self = static_cast<ShmBuffer*>(data);
            self->busy_ = false;
            if (self->released_) self->released_();
        },
};

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, QSize pixels) {
    const int stride = pixels.width() * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(pixels.height());
    if (bytes == 0) return nullptr;
    const AnonymousFile file(bytes);
    if (file.Fd() < 0) return nullptr;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.Fd(), 0);
    if (memory == MAP_FAILED) return nullptr;
    std::unique_ptr<ShmBuffer> buffer(new ShmBuffer(memory, bytes, pixels));
    // The buffer keeps the pool's memory; the pool itself is not needed once the buffer is made.
    wl_shm_pool* pool = wl_shm_create_pool(shm, file.Fd(), static_cast<std::int32_t>(bytes));
    buffer->buffer_.reset(
        wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, WL_SHM_FORMAT_ARGB8888));
    wl_shm_pool_destroy(pool);
    wl_buffer_add_listener(buffer->buffer_.get(), &kListener, buffer.get());
    return buffer;
}

// WL_SHM_FORMAT_ARGB8888 is little-endian 32-bit ARGB with premultiplied alpha, as Qt's
// ARGB32_Premultiplied is on this machine's byte order.
ShmBuffer::ShmBuffer(void* memory, std::size_t bytes, QSize pixels)
    : memory_(memory),
      bytes_(bytes),
      image_(static_cast<uchar*>(memory), pixels.width(), pixels.height(), pixels.width() * 4,
             QImage::Format_ARGB32_Premultiplied) {}

ShmBuffer::~ShmBuffer() {
    buffer_.reset();
    image_ = QImage();
    munmap(memory_, bytes_);
}

}  // namespace qt::wayland
