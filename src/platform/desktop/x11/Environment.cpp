#include "platform/desktop/Environment.h"

#include <QByteArray>

namespace platform {

void prepareX11()
{
    // A shared-memory backing store makes every flush of the clock's changed
    // cells wait for the X server, a round trip that wakes Qt's X thread as
    // well; for a window this small, sending the pixels is cheaper.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace platform
