#pragma once

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform::x11 {

// Qt's own connection to the X server; none on other display servers.
xcb_connection_t* connection();

// An X server's reply, freed as xcb asks.
template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return {reply, &std::free};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name);

// The 32-bit values of a window's property; empty when it is not set.
QList<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

// The screen that Qt shows its windows on, the display's default one, and
// its number.
int screenNumber();
xcb_screen_t* screenOf(xcb_connection_t* c);

} // namespace platform::x11
