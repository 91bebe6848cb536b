#include "platform/desktop/WindowManager.h"

#include "platform/desktop/x11/Xcb.h"

#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace platform {

using x11::atom;
using x11::connection;
using x11::property;

namespace {

xcb_window_t rootOf(xcb_connection_t* c)
{
    return x11::screenOf(c)->root;
}

bool supported(xcb_connection_t* c, xcb_atom_t feature)
{
    return property(c, rootOf(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(feature);
}

// Qt may replace the native window of a widget without telling the widget:
// its QWindow knows the current one.
xcb_window_t nativeWindow(QWidget* window)
{
    window->winId();
    return xcb_window_t(window->windowHandle()->winId());
}

// A request about a window to the window manager, which listens on the root.
void askWindowManager(
    xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data = {})
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.cbegin(), data.cend(), message.data.data32);
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// Asked of the window manager as any change of a shown window's state: Qt
// may give the window a new native window as it shows it, so a property set
// before would be lost.
void addState(QWidget* window, const char* name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    constexpr uint32_t add = 1;
    constexpr uint32_t askedByApplication = 1;
    askWindowManager(
        c, nativeWindow(window), atom(c, "_NET_WM_STATE"), {add, atom(c, name), 0, askedByApplication, 0});
}

} // namespace

void skipTaskbar(QWidget* window)
{
    addState(window, "_NET_WM_STATE_SKIP_TASKBAR");
}

void markModal(QWidget* window)
{
    addState(window, "_NET_WM_STATE_MODAL");
}

QMargins expectedFrame(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!supported(c, request))
        return {};
    const xcb_window_t id = nativeWindow(window);
    askWindowManager(c, id, request);
    // The window manager answers by setting the property, at once when it
    // is idle (openbox: in under a millisecond), so it is read again soon;
    // a busy one is waited for up to a quarter of a second. Left, right,
    // top, bottom, in device pixels.
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    for (int i = 0; i < 1000; ++i) {
        const QList<uint32_t> frame = property(c, id, extents, XCB_ATOM_CARDINAL);
        if (frame.size() == 4) {
            const qreal ratio = window->devicePixelRatioF();
            return QMargins(qRound(frame[0] / ratio), qRound(frame[2] / ratio), qRound(frame[1] / ratio),
                qRound(frame[3] / ratio));
        }
        QThread::usleep(250);
    }
    return {};
}

} // namespace platform
