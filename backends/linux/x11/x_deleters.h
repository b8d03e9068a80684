#pragma once

#include <cstdlib>

namespace qt {

// For the replies XCB hands over, which the caller frees.
struct FreeDeleter {
    void operator()(void* data) const { std::free(data); }
};

// For what Xlib hands over; defined with the Xlib code, so that no Xlib macro reaches Qt code.
struct XFreeDeleter {
    void operator()(void* data) const;
};

}  // namespace qt
