#include "settings/held_file_retry.h"

namespace settings {

void RetryWhileHeld(platform::Platform& system, const std::function<void()>& operation) {
    const std::uint32_t start = system.Ticks();
    for (;;) {
        try {
            operation();
            return;
        } catch (const platform::FileBusyError&) {
            // Unsigned difference: correct across the wrap of the tick counter.
            if (system.Ticks() - start >= kHeldFileGiveUpMs) throw;
        }
        system.Sleep(kHeldFileRetryMs);
    }
}

}  // namespace settings
