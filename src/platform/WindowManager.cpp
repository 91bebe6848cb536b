#include "platform/WindowManager.h"

#include <QWidget>

#ifdef ZVONIBOR_X11
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#endif

namespace platform {

#ifdef ZVONIBOR_X11
namespace {

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property; empty when it is not set.
QList<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr), &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QList<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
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

// Asked of the window manager as any change of a shown window's state: Qt
// may give the window a new native window as it shows it, so a property set
// before would be lost.
void addState(QWidget* window, const char* name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = nativeWindow(window);
    message.type = atom(c, "_NET_WM_STATE");
    message.data.data32[0] = 1; // add
    message.data.data32[1] = atom(c, name);
    message.data.data32[3] = 1; // asked by an application
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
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
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The window manager answers by setting the property; a busy one may
    // take a moment. Left, right, top, bottom, in device pixels.
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    for (int i = 0; i < 50; ++i) {
        const QList<uint32_t> frame = property(c, id, extents, XCB_ATOM_CARDINAL);
        if (frame.size() == 4) {
            const qreal ratio = window->devicePixelRatioF();
            return QMargins(qRound(frame[0] / ratio), qRound(frame[2] / ratio), qRound(frame[1] / ratio),
                qRound(frame[3] / ratio));
        }
        QThread::msleep(5);
    }
    return {};
}

bool systemTrayRunning()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_SYSTEM_TRAY_S0")), nullptr),
        &std::free);
    return reply && reply->owner != XCB_NONE;
}

#else

void skipTaskbar(QWidget*) {}

void markModal(QWidget*) {}

QMargins expectedFrame(QWidget*)
{
    return {};
}

bool systemTrayRunning()
{
    return false;
}

#endif

} // namespace platform
