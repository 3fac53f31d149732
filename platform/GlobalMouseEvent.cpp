#include "GlobalMouseEvent.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>

#include <cstring>

namespace {

// The root window's raw-event selection belongs to the whole X client, so
// it is shared by every installed object of this process.
int &installedCount()
{
    static int count = 0;
    return count;
}

int xinputOpcode(Display *display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return -1;
    return opcode;
}

bool selectRawEvents(bool on)
{
    if (!qApp || !QX11Info::isPlatformX11())
        return false;
    Display *display = QX11Info::display();
    if (!display || xinputOpcode(display) < 0)
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
    }
    // Master devices only: one event per action, whichever device made it.
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    const Status status = XISelectEvents(display, QX11Info::appRootWindow(), &mask, 1);
    XFlush(display);
    return status == Success;
}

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

} // namespace

class GlobalMouseEventFilter : public QAbstractNativeEventFilter
{
public:
    GlobalMouseEventFilter(GlobalMouseEvent *owner, int opcode) : q(owner), m_opcode(opcode) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            return false;
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (generic->extension != m_opcode)
            return false;
        // The raw event's fixed part: the button number sits at byte 16.
        uint32_t detail = 0;
        std::memcpy(&detail, reinterpret_cast<const char *>(event) + 16, sizeof(detail));
        switch (generic->event_type) {
        case XI_RawMotion:
            q->onRawMotion();
            break;
        case XI_RawButtonPress:
            q->onRawButton(int(detail), true);
            break;
        case XI_RawButtonRelease:
            q->onRawButton(int(detail), false);
            break;
        default:
            break;
        }
        // Never consumed: other listeners and Qt see the event too.
        return false;
    }

private:
    GlobalMouseEvent *q;
    int m_opcode;
};

GlobalMouseEvent::GlobalMouseEvent(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Qt::MouseButton>();
    qRegisterMetaType<QSharedPointer<QMouseEvent>>();
    qRegisterMetaType<QSharedPointer<QWheelEvent>>();
}

GlobalMouseEvent::~GlobalMouseEvent()
{
    uninstall();
}

bool GlobalMouseEvent::install()
{
    if (m_filter)
        return true;
    if (!qApp || !QX11Info::isPlatformX11())
        return false;
    const int opcode = xinputOpcode(QX11Info::display());
    if (opcode < 0)
        return false;
    if (installedCount() == 0 && !selectRawEvents(true))
        return false;
    ++installedCount();
    m_filter = std::make_unique<GlobalMouseEventFilter>(this, opcode);
    QCoreApplication::instance()->installNativeEventFilter(m_filter.get());
    return true;
}

bool GlobalMouseEvent::uninstall()
{
    if (!m_filter)
        return true;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(m_filter.get());
    m_filter.reset();
    if (--installedCount() == 0)
        selectRawEvents(false);
    return true;
}

bool GlobalMouseEvent::isInstalled() const
{
    return m_filter != nullptr;
}

void GlobalMouseEvent::onRawMotion()
{
    const QPoint pos = QCursor::pos();
    emit mouseMoved(pos);
    emit mouseEvent(QSharedPointer<QMouseEvent>::create(QEvent::MouseMove, QPointF(pos), QPointF(pos),
                                                        Qt::NoButton, Qt::NoButton, Qt::NoModifier));
}

void GlobalMouseEvent::onRawButton(int xButton, bool press)
{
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
