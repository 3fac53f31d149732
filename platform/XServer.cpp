#include "XServer.h"

#include <QX11Info>

#include <cstdlib>
#include <xcb/xcb.h>

namespace XServer {

void sync()
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return;
    xcb_connection_t *connection = QX11Info::connection();
    // A reply comes only after everything sent before the request.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace XServer
