#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class QSocketNotifier;
class QWidget;
struct xcb_connection_t;

namespace WindowStacking {
// Whether a window manager that follows EWMH manages the screen.
bool hasWindowManager();
} // namespace WindowStacking

// Keeps `lower`, a window that bypasses the window manager, under `upper`
// while `upper` is on the screen, moving it directly under `upper` when it
// lies above. A window manager can stack the
// windows it manages only below such a window; this lets a managed dialog
// (with its frame, which can be moved and closed) show above it. When
// `upper` leaves the screen, `lower` goes back to where it stood.
class StackUnder : public QObject, public QAbstractNativeEventFilter
{
public:
    // Becomes a child of `upper`.
    StackUnder(QWidget *lower, QWidget *upper);
    ~StackUnder() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeUnder();
    void putBack();

    QPointer<QWidget> m_lower;
    QWidget *m_upper;
    // The window that stood directly above `lower` before it was moved.
    quint32 m_above = 0;
    // The window manager's frame around `upper`, once seen.
    quint32 m_frame = 0;
    bool m_placed = false;
};

// The stacking of a full-screen page that stays above other programs'
// windows, in the model every EWMH window manager honours: the page is a
// managed window, full screen and kept above (_NET_WM_STATE_FULLSCREEN,
// _NET_WM_STATE_ABOVE). Windows of the named sibling programs (executable
// file names such as "kvdm") are made transient for the page, so that the
// window manager stacks them above it and hands them the keyboard; on a
// bare X server, where nobody stacks, they are moved above it directly.
// The page's own windows that bypass the window manager (menus, panels)
// are kept directly above it, under any window the manager stacks above
// the page (a dialog, a sibling program).
class PageStacking : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Becomes a child of `page`.
    PageStacking(QWidget *page, const QStringList &programs);
    ~PageStacking() override;

    // Shows the page over the whole screen it is on, kept above other
    // programs' windows and out of the task bar and pager. A window
    // manager that moves it off a panel as it maps it is asked again.
    void showPage();

    // The windows of this program that bypass the window manager and stay
    // directly above the page, the first lowest; asked for whenever a
    // window comes or goes or the page moves.
    void keepAbove(std::function<QList<QWidget *>()> windows);
    // Puts them back in place now.
    void placeAbove();

    struct Shown
    {
        quint32 window;
        bool bypassing; // override-redirect: no window manager stacks it
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // When the page asks the window manager for full screen.
    enum class FullScreen { BeforeTheMap, OnceFramed, Never };
    static FullScreen fullScreenFor(const QByteArray &windowManager);

    void prepare();
    void readEvents();
    void check();
    // Makes the siblings' windows transient for the page, and puts the
    // windows that belong above the page (those transient for it and the
    // siblings') back above it where they lie below.
    void liftAbovePage(quint32 pageClient, quint32 pageOnRoot, const QVector<Shown> &shown, bool managed);
    // The client inside a root child: the window holding WM_STATE.
    quint32 clientOf(const Shown &child, bool managed);
    quint32 pidOf(quint32 client);
    bool isProgramProcess(quint32 pid);

    QPointer<QWidget> m_page;
    const QStringList m_programs;
    // A connection of its own that watches the root window's children.
    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_checkTimer;
    quint32 m_pidAtom = 0;
    quint32 m_wmStateAtom = 0;
    quint32 m_checkAtom = 0;
    quint32 m_restackAtom = 0;
    QHash<quint32, quint32> m_clientOf;
    QHash<quint32, bool> m_isProgram;
    std::function<QList<QWidget *>()> m_above;
    // The root's child that held the page when last seen: its frame.
    quint32 m_pageOnRoot = 0;
    // The screen area the page covers, once shown.
    QRect m_cover;
    int m_coverRetries = 0;
    FullScreen m_fullScreen = FullScreen::BeforeTheMap;
};
