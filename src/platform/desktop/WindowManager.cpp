#include "platform/desktop/WindowManager.h"

#include <QCoreApplication>
#include <QWidget>

#ifdef ZVONIBOR_X11
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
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

// An X server's reply, freed as xcb asks.
template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return {reply, &std::free};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto reply
        = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property; empty when it is not set.
QList<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const auto reply
        = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr));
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

bool systemTrayRunning()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const auto reply = owned(xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, atom(c, "_NET_SYSTEM_TRAY_S0")), nullptr));
    return reply && reply->owner != XCB_NONE;
}

SystemTrayStarts::SystemTrayStarts(QObject* parent)
    : QObject(parent)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    manager_ = atom(c, "MANAGER");
    traySelection_ = atom(c, "_NET_SYSTEM_TRAY_S0");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool SystemTrayStarts::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Qt listens for the root window's structure events, which carry the
    // manager's announcement.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* announcement = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (announcement->type == manager_ && announcement->format == 32
        && announcement->data.data32[1] == traySelection_)
        emit started();
    return false;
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

SystemTrayStarts::SystemTrayStarts(QObject* parent)
    : QObject(parent)
{
}

bool SystemTrayStarts::nativeEventFilter(const QByteArray&, void*, qintptr*)
{
    return false;
}

#endif

SystemTrayStarts::~SystemTrayStarts()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

} // namespace platform
