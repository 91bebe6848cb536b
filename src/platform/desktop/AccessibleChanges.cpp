#include "platform/desktop/AccessibleCalls.h"

namespace platform {

std::optional<QDBusMessage> refuseChange(const QDBusMessage&, QAccessibleInterface*)
{
    return std::nullopt;
}

} // namespace platform
