#pragma once
// Small pieces of talking to the X server and its window manager, shared by
// the requests Qt has no API for. Only where the viewer is built with X11.

#ifdef PALOMITH_HAVE_XCB

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace x11support {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// A reply from the server, freed with it.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's own connection; null where the application does not run on X11.
xcb_connection_t* qtConnection();
xcb_atom_t atom(xcb_connection_t* c, const char* name);
// Whether the window manager lists `wanted` in _NET_SUPPORTED on `root`.
bool supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted);

} // namespace x11support

#endif
