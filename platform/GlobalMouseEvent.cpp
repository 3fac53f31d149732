#include "GlobalMouseEvent.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QX11Info>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cmath>
#include <cstdlib>

namespace {

Qt::MouseButton qtButton(int xButton)
{
    switch (xButton) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    case 8: return Qt::BackButton;
    case 9: return Qt::ForwardButton;
    default: return Qt::NoButton;
    }
}

// One frame of the primary screen, less two milliseconds: a pointer that
// reports once a frame, give or take the jitter of the system, is never held
// back, while a faster one is brought down to about the frame rate.
int frameInterval()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 0.0;
    const int frame = (rate >= 24.0 && rate <= 500.0) ? int(std::floor(1000.0 / rate)) : 16;
    return qMax(4, frame - 2);
}

// Opens a connection to the display the application runs on, with XInput
// 2.2 announced and raw pointer events selected on the root window. Returns
// null (and leaves nothing open) when any of it fails.
xcb_connection_t *connectForRawEvents(int *opcode)
{
    if (!qApp || !QX11Info::isPlatformX11() || !QX11Info::display())
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(DisplayString(QX11Info::display()), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
    xcb_input_xi_query_version_reply_t *version = nullptr;
    if (extension && extension->present)
        version = xcb_input_xi_query_version_reply(connection,
                                                   xcb_input_xi_query_version(connection, 2, 2), nullptr);
    const bool xi2 = version && version->major_version >= 2;
    std::free(version);
    if (!xi2) {
        xcb_disconnect(connection);
        return nullptr;
    }

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    // Master devices only: one event per action, whichever device made it.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask;
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_input_xi_select_events_checked(connection, it.data->root, 1, &mask.head));
    if (error) {
        std::free(error);
        xcb_disconnect(connection);
        return nullptr;
    }
    *opcode = extension->major_opcode;
    return connection;
}

} // namespace

GlobalMouseEvent::GlobalMouseEvent(QObject *parent)
    : QObject(parent)
    , m_moveTimer(new QTimer(this))
    , m_pollTimer(new QTimer(this))
    , m_moveInterval(frameInterval())
{
    qRegisterMetaType<Qt::MouseButton>();
    qRegisterMetaType<QSharedPointer<QMouseEvent>>();
    qRegisterMetaType<QSharedPointer<QWheelEvent>>();
    m_clock.start();
    m_moveTimer->setSingleShot(true);
    m_moveTimer->setTimerType(Qt::PreciseTimer);
    connect(m_moveTimer, &QTimer::timeout, this, &GlobalMouseEvent::reportMove);
    connect(m_pollTimer, &QTimer::timeout, this, &GlobalMouseEvent::pollPosition);
}

GlobalMouseEvent::~GlobalMouseEvent()
{
    uninstall();
}

GlobalMouseEvent *GlobalMouseEvent::instance()
{
    static QPointer<GlobalMouseEvent> object;
    if (!object && qApp)
        object = new GlobalMouseEvent(qApp);
    return object;
}

bool GlobalMouseEvent::installHook()
{
    GlobalMouseEvent *object = instance();
    return object && object->install();
}

bool GlobalMouseEvent::removeHook()
{
    GlobalMouseEvent *object = instance();
    return !object || object->uninstall();
}

bool GlobalMouseEvent::install()
{
    if (m_connection)
        return true;
    m_connection = connectForRawEvents(&m_opcode);
    if (!m_connection)
        return false;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &GlobalMouseEvent::readEvents);
    // Events may already wait in the connection's queue, read while the
    // selection was checked; the socket would not tell of those.
    readEvents();
    updatePolling();
    return true;
}

bool GlobalMouseEvent::uninstall()
{
    if (!m_connection)
        return true;
    delete m_notifier;
    m_notifier = nullptr;
    // The selection belongs to the connection and ends with it.
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_moveTimer->stop();
    m_movePending = false;
    updatePolling();
    return true;
}

bool GlobalMouseEvent::isInstalled() const
{
    return m_connection != nullptr;
}

void GlobalMouseEvent::setMoveInterval(int milliseconds)
{
    m_moveInterval = qMax(0, milliseconds);
}

void GlobalMouseEvent::setPositionWatched(bool watched)
{
    m_watched = watched;
    updatePolling();
}

void GlobalMouseEvent::updatePolling()
{
    if (!m_watched || !m_connection) {
        m_pollTimer->stop();
        return;
    }
    if (m_pollTimer->isActive())
        return;
    m_lastPos = QCursor::pos();
    m_toldSincePoll = false;
    // Never faster than a few milliseconds, whatever the move interval.
    m_pollTimer->start(qMax(4, m_moveInterval));
}

void GlobalMouseEvent::pollPosition()
{
    // Raw motion told of this frame's moves already.
    if (m_toldSincePoll || m_movePending) {
        m_toldSincePoll = false;
        return;
    }
    if (QCursor::pos() == m_lastPos)
        return;
    m_movePending = true;
    scheduleMove();
}

void GlobalMouseEvent::readEvents()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC && raw->extension == m_opcode) {
            switch (raw->event_type) {
            case XCB_INPUT_RAW_MOTION:
                m_movePending = true;
                break;
            case XCB_INPUT_RAW_BUTTON_PRESS:
            case XCB_INPUT_RAW_BUTTON_RELEASE:
                reportButton(int(raw->detail), raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS);
                break;
            default:
                break;
            }
        }
        std::free(event);
        // A receiver may have uninstalled us.
        if (!m_connection)
            return;
    }
    if (xcb_connection_has_error(m_connection)) {
        // The server went away; nothing more will come.
        uninstall();
        return;
    }
    scheduleMove();
}

void GlobalMouseEvent::scheduleMove()
{
    if (!m_movePending || m_moveTimer->isActive())
        return;
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 gap = qint64(m_moveInterval) * 1000000;
    if (m_lastMove < 0 || now - m_lastMove >= gap) {
        m_lastMove = now;
        reportMove();
        return;
    }
    // The next move goes out one gap after the last one was due, however
    // late the timer fires, so the delay never adds up from move to move.
    m_lastMove += gap;
    m_moveTimer->start(int((m_lastMove - now + 999999) / 1000000));
}

void GlobalMouseEvent::reportMove()
{
    m_moveTimer->stop();
    if (!m_movePending)
        return;
    m_movePending = false;
    const QPoint pos = QCursor::pos();
    m_lastPos = pos;
    m_toldSincePoll = true;
    emit mouseMoved(pos);
    emit mouseEvent(QSharedPointer<QMouseEvent>::create(QEvent::MouseMove, QPointF(pos), QPointF(pos),
                                                        Qt::NoButton, Qt::NoButton, Qt::NoModifier));
}

void GlobalMouseEvent::reportButton(int xButton, bool press)
{
    if (m_movePending)
        m_lastMove = m_clock.nsecsElapsed();
    reportMove();
    const QPoint pos = QCursor::pos();
    if (xButton >= 4 && xButton <= 7) {
        if (!press)
            return; // a wheel step comes as a press and a release
        const int step = (xButton == 4 || xButton == 6) ? 120 : -120;
        const QPoint angle = xButton <= 5 ? QPoint(0, step) : QPoint(step, 0);
        emit wheelTurned(angle, pos);
        emit wheelEvent(QSharedPointer<QWheelEvent>::create(QPointF(pos), QPointF(pos), QPoint(), angle,
                                                            Qt::MiddleButton, Qt::NoModifier,
                                                            Qt::NoScrollPhase, false));
        return;
    }
    const Qt::MouseButton button = qtButton(xButton);
    if (button == Qt::NoButton)
        return;
    if (press)
        emit mousePressed(button, pos);
    else
        emit mouseReleased(button, pos);
    emit mouseEvent(QSharedPointer<QMouseEvent>::create(
        press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, QPointF(pos), QPointF(pos),
        button, button, Qt::NoModifier));
}
