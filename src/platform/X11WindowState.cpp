/*
 * Adds the skip-taskbar, skip-pager and KDE skip-switcher states to a window's _NET_WM_STATE
 * through the application's XCB connection: it reads the atoms already there, appends the missing
 * ones and writes the whole list back.
 */
#include "platform/X11WindowState.h"

#include "platform/X11Connection.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace X11WindowState {

void keepOutOfLists(WId window)
{
    const std::optional<X11Connection> x11 = X11Connection::fromApplication();
    if (!x11 || !window)
        return;
    const xcb_atom_t state = x11->atom("_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    // Qt merges its own states (above, say) into what it finds; so does this.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x11->connection,
        xcb_get_property(x11->connection, 0, xcb_window_t(window), state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    // A missing property, or one of another type or format, leaves the list empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *held = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by the atom size gives the count; at most 1024
        // atoms are read.
        atoms.assign(held, held + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
    }
    std::free(reply);
    for (const char *name :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_KDE_NET_WM_STATE_SKIP_SWITCHER"}) {
        const xcb_atom_t atom = x11->atom(name);
        // An atom the server has no name for comes back as NONE and is skipped; one already held
        // is not added again, so repeated calls leave the list unchanged.
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    xcb_change_property(x11->connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window), state, XCB_ATOM_ATOM,
                        32, uint32_t(atoms.size()), atoms.data());
}

} // namespace X11WindowState
