#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace qt {

// The single-instance rule on Linux: an exclusive flock on a file per user and X display. The kernel
// releases it when the process ends, however it ends.
platform::LockResult AcquireFileLock(const std::string& name, const std::string& display,
                                     std::unique_ptr<platform::InstanceLock>& held);

// The folder the lock file lives in: $XDG_RUNTIME_DIR when it is the user's own, else /tmp/<uid>.
std::string LockFolder();

}  // namespace qt
