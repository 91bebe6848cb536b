// How long a program's window thread is held: pings its window every 20 ms
// with the window manager's _NET_WM_PING and keeps the longest wait for an
// answer. Qt answers pings where it handles the window's events, on the
// window thread, so a ping waits exactly as long as that thread does.
//
//   ping_probe WINDOW
//       Pings WINDOW (its X11 id) until SIGTERM or SIGINT, or until the window
//       is gone, then prints "LONGEST ANSWERED SENT": the longest wait in ms,
//       a ping still unanswered at the end counting up to then, and how many
//       pings were answered and sent. Exit 0 unless the display cannot be
//       opened.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEvery = std::chrono::milliseconds(20);

volatile std::sig_atomic_t stopping = 0;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ping_probe WINDOW\n");
        return 2;
    }
    const xcb_window_t window = std::strtoul(argv[1], nullptr, 0);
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
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(connection, "_NET_WM_PING");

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
            xcb_client_message_event_t message = {};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = ping;
            message.data.data32[1] = ++sent; // the timestamp's place: told back unchanged
            message.data.data32[2] = window;
            xcb_send_event(
                connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
            xcb_flush(connection);
            unanswered[sent] = Clock::now();
            next += kEvery;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd readable = {xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&readable, 1, wait > 0 ? int(wait) : 0);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == 0 && reinterpret_cast<xcb_generic_error_t*>(event)->error_code == XCB_WINDOW)
                gone = true;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
                const auto it = unanswered.find(answer->data.data32[1]);
                if (answer->type == protocols && answer->data.data32[0] == ping
                    && answer->data.data32[2] == window && it != unanswered.end()) {
                    longest = std::max(longest, Clock::now() - it->second);
                    unanswered.erase(it);
                    ++answered;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            gone = true;
    }
    if (!unanswered.empty())
        longest = std::max(longest, Clock::now() - unanswered.begin()->second);
    std::printf("%lld %u %u\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()),
        answered, sent);
    xcb_disconnect(connection);
    return 0;
}
