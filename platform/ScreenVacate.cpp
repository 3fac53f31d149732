#include "ScreenVacate.h"

#include "WindowShape.h"

#include <QImage>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QX11Info>

#include <cstdlib>
#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

struct ScreenVacate::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    QRect screen;
    uint8_t damageEvent = 0;
    xcb_damage_damage_t damage = 0;
    uint8_t shapeEvent = 0; // 0: no shape extension
    // A window of this connection's own whose property the program's own
    // connection changes right after cutting a window out: what this
    // connection hears before that was painted before the cut.
    xcb_window_t mark = 0;

    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

namespace {

// How many times longer than the wait for the programs beneath to repaint
// the wait for a window manager to shape its frame may last.
constexpr int kFrameShapeFactor = 5;

// The ancestor of `window` that is a child of the root: the window itself,
// or the frame a window manager put around it.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t window, xcb_window_t root)
{
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return window;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            return window;
        window = parent;
    }
    return window;
}

} // namespace

ScreenVacate::ScreenVacate(QObject *parent)
    : QObject(parent)
    , m_x(std::make_unique<Connection>())
{
    m_x->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_x->connection)) {
        xcb_disconnect(m_x->connection);
        m_x->connection = nullptr;
        return;
    }
    xcb_connection_t *c = m_x->connection;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    m_x->root = screen->root;
    m_x->screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (extension && extension->present) {
        std::free(xcb_damage_query_version_reply(
            c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        m_x->damageEvent = extension->first_event + XCB_DAMAGE_NOTIFY;
        m_x->damage = xcb_generate_id(c);
        // Every drawing on the screen, reported as it happens.
        xcb_damage_create(c, m_x->damage, m_x->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(c);
    }
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (shape && shape->present) {
        m_x->shapeEvent = shape->first_event + XCB_SHAPE_NOTIFY;
        m_x->mark = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_x->mark, m_x->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_flush(c);
    }
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ScreenVacate::readEvents);
    m_poll = new QTimer(this);
    m_poll->setInterval(4);
    connect(m_poll, &QTimer::timeout, this, &ScreenVacate::poll);
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &ScreenVacate::finish);
}

ScreenVacate::~ScreenVacate() = default;

bool ScreenVacate::isWaiting() const
{
    return m_waiting;
}

void ScreenVacate::prepare(const QList<unsigned long> &windows, unsigned long cutOut)
{
    // Windows hidden while others are still leaving join them.
    if (!m_waiting) {
        m_frames.clear();
        m_area = QRegion();
        watchFrameShape(0);
    }
    if (!m_x->connection)
        return;
    xcb_connection_t *c = m_x->connection;
    QRegion added;
    QList<unsigned long> all = windows;
    if (cutOut)
        all.append(cutOut);
    for (const unsigned long window : qAsConst(all)) {
        const xcb_window_t frame = topLevelOf(c, xcb_window_t(window), m_x->root);
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
        if (!g)
            continue;
        const QRect area(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        std::free(g);
        added += area;
        if (window != cutOut)
            m_frames.append({frame, area});
        else if (frame != xcb_window_t(window) && m_managerShapesFrames)
            watchFrameShape(frame);
    }
    m_area = (m_area + added) & m_x->screen;
    // What was painted where a joining window lies was that window itself
    // (or lay under it): it counts only once painted again after it left.
    if (m_waiting) {
        readEvents();
        m_painted -= added;
    }
    if (!m_waiting) {
        readEvents(); // what was painted before does not count
        m_painted = QRegion();
    }
}

void ScreenVacate::watchFrameShape(unsigned long frame)
{
    if (!m_x->connection || !m_x->shapeEvent)
        return;
    xcb_connection_t *c = m_x->connection;
    if (m_cutOutFrame)
        xcb_shape_select_input(c, xcb_window_t(m_cutOutFrame), 0);
    m_cutOutFrame = frame;
    m_cut = false;
    if (frame) {
        xcb_shape_select_input(c, xcb_window_t(frame), 1);
        // Selected before the window is cut out, so that the frame's new
        // shape cannot come first.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

void ScreenVacate::cutOut(QWidget *window)
{
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    if (!m_cutOutFrame || !QX11Info::isPlatformX11()) {
        WindowShape::setVisibleMask(window, nothing);
        return;
    }
    // The window manager shapes the frame anew only after the mark: the
    // server is held meanwhile.
    Display *display = QX11Info::display();
    XGrabServer(display);
    WindowShape::setVisibleMask(window, nothing);
    const long cut = 1;
    XChangeProperty(display, m_x->mark, XA_INTEGER, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&cut), 1);
    XUngrabServer(display);
    XFlush(display);
}

void ScreenVacate::start(int timeoutMs)
{
    if (!m_x->connection || !m_x->damage || m_area.isEmpty()) {
        m_waiting = true;
        QTimer::singleShot(0, this, &ScreenVacate::finish);
        return;
    }
    if (!m_waiting)
        m_lastSeenSequence = 0;
    m_waiting = true;
    m_timeoutMs = timeoutMs;
    // A busy window manager may take its time to shape its frame; the
    // programs beneath get their time to repaint once it has.
    m_timeout->start(m_cutOutFrame ? kFrameShapeFactor * timeoutMs : timeoutMs);
    m_poll->start();
    poll();
}

void ScreenVacate::poll()
{
    if (!m_waiting)
        return;
    xcb_connection_t *c = m_x->connection;
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (const auto &frame : qAsConst(m_frames))
        cookies.append(xcb_get_window_attributes(c, xcb_window_t(frame.first)));
    QRegion shown;
    unsigned int sequence = 0;
    for (int i = 0; i < cookies.size(); ++i) {
        sequence = cookies.at(i).sequence;
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, cookies.at(i), nullptr);
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
            shown += m_frames.at(i).second;
        std::free(a);
    }
    if (!shown.isEmpty()) {
        // Whatever was painted until now may be our own window or its frame.
        m_lastSeenSequence = sequence;
        m_painted -= shown;
    }
    readEvents();
    if (shown.isEmpty() && !m_cutOutFrame && (m_area - m_painted).isEmpty())
        finish();
}

void ScreenVacate::readEvents()
{
    if (!m_x->connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x->connection)) {
        if ((event->response_type & 0x7f) == m_x->damageEvent) {
            const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            // Only what was painted after our windows were last seen counts.
            // Where a window was cut out of its frame, the frame's own
            // background is painted until the window manager shapes the
            // frame like it, which it does only after the mark.
            if (m_waiting && event->full_sequence >= m_lastSeenSequence && (!m_cutOutFrame || m_cut))
                m_painted += QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
        } else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            if (reinterpret_cast<const xcb_property_notify_event_t *>(event)->window == m_x->mark)
                m_cut = true;
        } else if (m_x->shapeEvent && (event->response_type & 0x7f) == m_x->shapeEvent) {
            const auto *notify = reinterpret_cast<const xcb_shape_notify_event_t *>(event);
            if (m_cut && notify->affected_window == xcb_window_t(m_cutOutFrame)
                && notify->shape_kind == XCB_SHAPE_SK_BOUNDING) {
                watchFrameShape(0);
                if (m_waiting)
                    m_timeout->start(m_timeoutMs);
            }
        }
        std::free(event);
    }
}

void ScreenVacate::finish()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    // A window manager that never shapes its frame like the window is not
    // waited for again.
    if (m_cut)
        m_managerShapesFrames = false;
    watchFrameShape(0);
    m_poll->stop();
    m_timeout->stop();
    emit vacated();
}
