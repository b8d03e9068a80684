#pragma once

#include <QString>

namespace qt {

// Whether a name (a desktop's own service, say) is owned on the session bus; waits up to waitMs for
// it to come.
bool NameOnSessionBus(const QString& name, int waitMs);

}  // namespace qt
