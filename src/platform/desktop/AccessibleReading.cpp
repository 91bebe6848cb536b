#include "platform/desktop/AccessibleCalls.h"

namespace platform {

std::optional<QDBusMessage> answerReading(const QDBusMessage&, QAccessibleInterface*)
{
    return std::nullopt;
}

} // namespace platform
