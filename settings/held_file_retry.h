#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace settings {

// How long a file operation waits for a file that another program holds for a moment (a virus
// scanner, a sync or backup client) before it counts as refused, and how long it sleeps between tries.
inline constexpr std::uint32_t kHeldFileGiveUpMs = 1000;
inline constexpr std::uint32_t kHeldFileRetryMs = 50;

// Runs the operation; while it throws FileBusyError it is tried again after a short sleep, until
// kHeldFileGiveUpMs have passed, when the last error goes to the caller. Other errors pass at once.
void RetryWhileHeld(platform::Platform& system, const std::function<void()>& operation);

}  // namespace settings
