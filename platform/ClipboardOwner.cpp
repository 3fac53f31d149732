/*
 * Keeps the process id of whichever client last took the X clipboard. The constructor reads the
 * current owner once, then installs a native event filter that follows the XFixes notices of the
 * selection changing hands. Each notice updates m_owner before Qt handles it; lastOwner just
 * returns the stored value.
 */
#include "ClipboardOwner.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace {

// xcb replies are malloc'ed by the library, so they are released with free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The process of the client that made `window`.
pid_t processOf(xcb_connection_t *c, xcb_window_t window)
{
    // Window 0 (None) means nobody holds the selection.
    if (!window)
        return 0;
    xcb_res_client_id_spec_t wanted;
    wanted.client = window;
    // Asks the X-Resource extension for just the process id of the client that made the window.
    wanted.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
    const Reply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &wanted), nullptr), &std::free);
    if (!ids)
        return 0;
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        // Only the process id was asked for, so each value is one.
        if (xcb_res_client_id_value_value_length(it.data) >= 1)
            return pid_t(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

} // namespace

ClipboardOwner::ClipboardOwner(QObject *parent)
    : QObject(parent)
{
    // Without an application or an X11 connection the owner stays 0 and no filter is installed.
    if (!QCoreApplication::instance() || !QX11Info::isPlatformX11() || !QX11Info::connection())
        return;
    xcb_connection_t *c = QX11Info::connection();
    // sizeof counts the trailing NUL, so the minus one sends the nine letters of the atom name
    // only.
    const char name[] = "CLIPBOARD";
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return;
    m_clipboardAtom = atom->atom;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    if (owner)
        m_owner = processOf(c, owner->owner);
    // Qt's clipboard asks for the notices of the clipboard changing hands
    // on this connection; they pass through here first.
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes events are numbered from the extension's first event code, so the notice's type
        // is that base plus the selection-notify offset.
        m_selectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

ClipboardOwner::~ClipboardOwner()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ClipboardOwner::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking with 0x7f drops the bit X sets on events sent by other clients, so those are
    // recognised too.
    if ((event->response_type & 0x7f) != m_selectionNotify)
        return false;
    const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
    if (notify->selection != m_clipboardAtom)
        return false;
    // Any other subtype, the owner's window going away or its client closing, leaves the clipboard
    // empty, hence 0.
    m_owner = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER
        ? processOf(QX11Info::connection(), notify->owner)
        : 0;
    // Always false, so Qt still receives the notice for its own clipboard.
    return false;
}
