// How long a program's window thread is held, and whether it has handled
// what was sent to it: pings its window with the window manager's
// _NET_WM_PING. Qt answers pings where it handles the window's events, on the
// window thread, so a ping waits exactly as long as that thread does, and
// its answer comes after everything sent to the window before.
//
//   ping_probe WINDOW
//       Pings WINDOW (its X11 id) every 20 ms until SIGTERM or SIGINT, or
//       until the window is gone, then prints "LONGEST ANSWERED SENT": the
//       longest wait in ms, a ping still unanswered at the end counting up
//       to then, and how many pings were answered and sent. Exit 0 unless
//       the display cannot be opened.
//   ping_probe answered WINDOW
//       Exit 0 once the window manager, then WINDOW's program, then the
//       window manager again have answered, each within 10 s: what was sent
//       to them before has been handled, and what the program asked of the
//       window manager meanwhile too. The window manager answers
//       _NET_REQUEST_FRAME_EXTENTS for a window of the probe's own; without
//       a window manager, only the program is asked. Exit 1 if one does not
//       answer or the window is gone.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEvery = std::chrono::milliseconds(20);
constexpr auto kAnswerWithin = std::chrono::seconds(10);

volatile std::sig_atomic_t stopping = 0;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

struct Display {
    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_atom_t protocols;
    xcb_atom_t ping;
};

void sendPing(const Display& display, xcb_window_t window, uint32_t stamp)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = display.protocols;
    message.data.data32[0] = display.ping;
    message.data.data32[1] = stamp; // the timestamp's place: told back unchanged
    message.data.data32[2] = window;
    xcb_send_event(
        display.connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(display.connection);
}

// The stamp of the ping that the event answers, 0 if it answers none.
uint32_t answeredStamp(const Display& display, xcb_window_t window, const xcb_generic_event_t* event)
{
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return 0;
    const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
    const bool ping = answer->type == display.protocols && answer->data.data32[0] == display.ping
        && answer->data.data32[2] == window;
    return ping ? answer->data.data32[1] : 0;
}

bool windowGone(const xcb_generic_event_t* event)
{
    return (event->response_type & 0x7f) == 0
        && reinterpret_cast<const xcb_generic_error_t*>(event)->error_code == XCB_WINDOW;
}

// Waits up to kAnswerWithin for an event that `done` takes; false when none
// came or the window is gone.
bool awaitEvent(const Display& display, const std::function<bool(const xcb_generic_event_t*)>& done)
{
    const auto deadline = Clock::now() + kAnswerWithin;
    while (Clock::now() < deadline && !xcb_connection_has_error(display.connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(display.connection)) {
            const bool gone = windowGone(event);
            const bool found = !gone && done(event);
            std::free(event);
            if (gone || found)
                return found;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd readable = {xcb_get_file_descriptor(display.connection), POLLIN, 0};
        poll(&readable, 1, int(std::max<long long>(left, 0)));
    }
    return false;
}

bool windowManagerRunning(const Display& display)
{
    const xcb_atom_t check = atom(display.connection, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(display.connection,
        xcb_get_property(display.connection, 0, display.root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool running = reply && xcb_get_property_value_length(reply) > 0;
    std::free(reply);
    return running;
}

// Asks the window manager for the frame extents of a window of the probe's
// own and waits for them: it has then handled everything sent to it before.
bool windowManagerAnswered(const Display& display)
{
    xcb_connection_t* connection = display.connection;
    const xcb_window_t own = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, own, display.root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = own;
    request.type = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, display.root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    const bool answered = awaitEvent(display, [&](const xcb_generic_event_t* event) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == own
            && change->atom == extents;
    });
    xcb_destroy_window(connection, own);
    xcb_flush(connection);
    return answered;
}

int answered(const Display& display, xcb_window_t window)
{
    const bool manager = windowManagerRunning(display);
    if (manager && !windowManagerAnswered(display)) {
        std::fprintf(stderr, "ping_probe: the window manager did not answer\n");
        return 1;
    }
    sendPing(display, window, 1);
    if (!awaitEvent(
            display, [&](const xcb_generic_event_t* e) { return answeredStamp(display, window, e); })) {
        std::fprintf(stderr, "ping_probe: window 0x%x did not answer\n", window);
        return 1;
    }
    if (manager && !windowManagerAnswered(display)) {
        std::fprintf(stderr, "ping_probe: the window manager did not answer after the program\n");
        return 1;
    }
    return 0;
}

int watch(const Display& display, xcb_window_t window)
{
    struct sigaction stop = {};
    stop.sa_handler = [](int) { stopping = 1; };
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    std::map<uint32_t, Clock::time_point> unanswered;
    uint32_t sent = 0;
    uint32_t answered = 0;
    Clock::duration longest{};
    bool gone = false;
    Clock::time_point next = Clock::now();
    while (!stopping && !gone) {
        if (Clock::now() >= next) {
            sendPing(display, window, ++sent);
            unanswered[sent] = Clock::now();
            next += kEvery;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd readable = {xcb_get_file_descriptor(display.connection), POLLIN, 0};
        poll(&readable, 1, wait > 0 ? int(wait) : 0);
        while (xcb_generic_event_t* event = xcb_poll_for_event(display.connection)) {
            gone = gone || windowGone(event);
            const auto it = unanswered.find(answeredStamp(display, window, event));
            if (it != unanswered.end()) {
                longest = std::max(longest, Clock::now() - it->second);
                unanswered.erase(it);
                ++answered;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(display.connection))
            gone = true;
    }
    if (!unanswered.empty())
        longest = std::max(longest, Clock::now() - unanswered.begin()->second);
    std::printf("%lld %u %u\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()),
        answered, sent);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool answeredMode = argc == 3 && std::strcmp(argv[1], "answered") == 0;
    if (argc != 2 && !answeredMode) {
        std::fprintf(stderr, "usage: ping_probe [answered] WINDOW\n");
        return 2;
    }
    const xcb_window_t window = std::strtoul(argv[argc - 1], nullptr, 0);
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "ping_probe: no display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // The answer goes to the root window, to those that watch its structure.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const Display display{
        connection, root, atom(connection, "WM_PROTOCOLS"), atom(connection, "_NET_WM_PING")};
    const int code = answeredMode ? answered(display, window) : watch(display, window);
    xcb_disconnect(connection);
    return code;
}
