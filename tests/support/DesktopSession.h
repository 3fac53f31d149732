#pragma once

#include <QColor>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QWidget>

// What lies around our programs on a teacher's screen, on the test's
// display: a desktop below the windows, a window manager, a compositor, a
// tray. Each helper program is started and waited for until it really does
// its work, the same way in every test; each is stopped when its object
// goes. All of them work before the QApplication exists.
namespace DesktopSession {

// Waits until a window manager really manages the screen: a window mapped
// now is taken in (it gets WM_STATE), which proves the manager handles
// requests, unlike a mark on the root window that a manager sets early in
// its start and that an earlier manager leaves behind. False when
// `manager` ends first or the time runs out.
bool waitUntilManaged(const QProcess &manager, int timeoutMs = 60000);

// Waits until a compositing manager really composites: it owns the
// screen's compositing selection and a window of alpha 0 shows what lies
// below it instead of black.
bool waitUntilComposited(const QProcess &compositor, int timeoutMs = 60000);

// Ends a helper program: SIGTERM, then SIGKILL when it does not go.
void stop(QProcess &process);

} // namespace DesktopSession

// A plain window of one colour standing for the desktop below the
// windows: over the whole screen unless told otherwise. It counts the
// presses it gets, as clicks that fell through the windows above.
class Desktop : public QWidget
{
public:
    static QColor green() { return QColor(0, 160, 0); }

    explicit Desktop(const QColor &colour = green(), const QRect &geometry = QRect());

    QColor colour() const { return m_colour; }
    // Repainted in the new colour at once.
    void setColour(const QColor &colour);

    // Marked as the desktop (_NET_WM_WINDOW_TYPE_DESKTOP): a window manager
    // keeps it below every other window, a tray's panel too. Before show().
    void markAsDesktop();

    // Shown, and on the screen as the user sees it. Under a window manager
    // it is also lowered below the other windows.
    bool showOnScreen();

    int presses = 0;     // presses of any button
    int leftPresses = 0; // of the left one

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_colour;
};

// xcompmgr, the compositing manager of the tests.
class CompositingManager
{
public:
    CompositingManager() = default;
    ~CompositingManager() { stop(); }
    CompositingManager(const CompositingManager &) = delete;
    CompositingManager &operator=(const CompositingManager &) = delete;

    // True once it composites (DesktopSession::waitUntilComposited).
    bool start();
    void stop() { DesktopSession::stop(m_process); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// trayer, the tray host of the tests: a panel at the bottom right.
class TrayHost
{
public:
    TrayHost() = default;
    ~TrayHost() { stop(); }
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    // True once trayer owns the screen's tray selection and, when the
    // application exists, Qt sees the tray.
    bool start();
    // True once the tray is gone, for Qt too.
    bool stop();

private:
    QProcess m_process;
};
