// How fast the capture answers: one pointer move while selecting and while
// painting mosaic on a full-screen capture (with its repaint), the time from
// a start or a hot key to the overlay being on screen beside `flameshot gui`
// on the same display, scrot grabbing the same screen to a file, and the
// memory kvshot keeps in the tray after 20 captures beside Flameshot's
// daemon after as many. Run through bench/kvshot/run-bench.sh (a display of
// its own, 3840x2160 or the size given, in a D-Bus session for Flameshot).

#include "AnnotationToolBar.h"
#include "CaptureWidget.h"
#include "PinWidget.h"
#include "XServer.h"

#include <ProcessTools.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <vector>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

CaptureWidget *capture = nullptr;

void sendMouse(QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, capture->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(capture, &event);
}

// Paints what the last event made dirty and waits until the X server has it.
void repaintNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    XServer::sync();
}

void freshCapture()
{
    capture->endCapture();
    capture->startCapture();
    while (!capture->windowHandle() || !capture->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

void BM_SelectionMove(benchmark::State &state)
{
    freshCapture();
    sendMouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        const QPoint p(1500 + (i % 400) * 3, 900 + (i % 300) * 2);
        sendMouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        repaintNow();
        ++i;
    }
    sendMouse(QEvent::MouseButtonRelease, {1500, 900}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_SelectionMove)->Unit(benchmark::kMillisecond);

void BM_MosaicStrokeMove(benchmark::State &state)
{
    freshCapture();
    const QSize size = capture->size();
    sendMouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, {size.width() - 1, size.height() - 1}, Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, {size.width() - 1, size.height() - 1}, Qt::LeftButton, Qt::NoButton);
    capture->toolBar()->button(QStringLiteral("tool6"))->click();
    sendMouse(QEvent::MouseButtonPress, {800, 600}, Qt::LeftButton, Qt::LeftButton);
    repaintNow();
    int i = 0;
    for (auto _ : state) {
        const QPoint p(800 + (i % 2000), 600 + (i / 2000) % 1000);
        sendMouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        repaintNow();
        ++i;
    }
    sendMouse(QEvent::MouseButtonRelease, {800, 600}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_MosaicStrokeMove)->Unit(benchmark::kMillisecond);

// One pen move on a pin as large as the screen, repainted and on the X
// server: a rectangle (argument 0) or a free-form picture (1), transparent
// outside a triangle. Without a compositor each repaint also works out the
// window's outline.
void BM_PinPenMove(benchmark::State &state)
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 120, 200));
    if (state.range(0) == 1) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), QSizeF(size)));
        outside.addPolygon(QPolygonF({QPointF(0, 0), QPointF(size.width(), 0),
                                      QPointF(size.width() / 2.0, size.height())}));
        painter.fillPath(outside, Qt::transparent);
    }
    auto *pin = new PinWidget(QPixmap::fromImage(picture), nullptr);
    pin->move(0, 0);
    pin->show();
    while (!pin->windowHandle() || !pin->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    pin->toggleToolBar();
    pin->toolBar()->button(QStringLiteral("tool1"))->click();
    auto send = [pin](QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, pin->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pin, &event);
    };
    const QPoint start(size.width() / 2, size.height() / 6);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    XServer::sync();
    int i = 0;
    for (auto _ : state) {
        const QPoint p = start + QPoint((i % 200) * 3 - 300, (i / 200) % 200);
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        XServer::sync();
        ++i;
    }
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    delete pin;
}
BENCHMARK(BM_PinPenMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Memory kept by the undo history after many separate mosaic strokes, each
// of which changes the whole-screen canvas.
void BM_UndoMemoryAfterStrokes(benchmark::State &state)
{
    const int strokes = int(state.range(0));
    for (auto _ : state) {
        freshCapture();
        const QSize size = capture->size();
        sendMouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(QEvent::MouseMove, {size.width() - 1, size.height() - 1}, Qt::NoButton, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, {size.width() - 1, size.height() - 1}, Qt::LeftButton, Qt::NoButton);
        capture->toolBar()->button(QStringLiteral("tool6"))->click();
        for (int i = 0; i < strokes; ++i) {
            const QPoint p(100 + i * 20, 100);
            sendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            sendMouse(QEvent::MouseMove, p + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
            sendMouse(QEvent::MouseButtonRelease, p + QPoint(0, 30), Qt::LeftButton, Qt::NoButton);
        }
        state.counters["undoMB"] = double(capture->history().bytes()) / (1024 * 1024);
        state.counters["undoSteps"] = capture->history().undoCount();
    }
}
BENCHMARK(BM_UndoMemoryAfterStrokes)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

// startCapture on a running program until the overlay is exposed, with the
// reading of the screen.
void BM_StartCaptureToExposed(benchmark::State &state)
{
    for (auto _ : state) {
        capture->endCapture();
        QCoreApplication::processEvents();
        XServer::sync();
        QElapsedTimer timer;
        timer.start();
        capture->startCapture();
        while (!capture->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    capture->endCapture();
}
BENCHMARK(BM_StartCaptureToExposed)->UseManualTime()->Unit(benchmark::kMillisecond);

// Watches the root window for a screen-sized window being mapped or unmapped.
class MapWatcher
{
public:
    MapWatcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_size = QSize(screen->width_in_pixels, screen->height_in_pixels);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }

    // Forgets what happened so far: the next wait sees only what follows.
    void drain()
    {
        // A round trip: every event sent before it has arrived.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    bool wait(bool mapped, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&fd, 1, 10);
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            xcb_window_t window = 0;
            if (mapped && type == XCB_MAP_NOTIFY)
                window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            if (!mapped && type == XCB_UNMAP_NOTIFY)
                window = reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
            std::free(event);
            if (window && isScreenSized(window))
                return true;
        }
        return false;
    }

private:
    bool isScreenSized(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *g =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const bool full = g && g->width == m_size.width() && g->height == m_size.height();
        std::free(g);
        return full;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    QSize m_size;
};

void stopProgram(QProcess &program)
{
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(5000);
}

void fakeKey(Display *display, KeySym modifier, KeySym key)
{
    const KeyCode m = XKeysymToKeycode(display, modifier);
    const KeyCode k = XKeysymToKeycode(display, key);
    if (modifier)
        XTestFakeKeyEvent(display, m, True, 0);
    XTestFakeKeyEvent(display, k, True, 0);
    XTestFakeKeyEvent(display, k, False, 0);
    if (modifier)
        XTestFakeKeyEvent(display, m, False, 0);
    XFlush(display);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of a process's status in MB: "VmRSS:" resident now, "VmHWM:"
// the most it was resident.
double statusMb(qint64 pid, const QByteArray &field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double residentMb(qint64 pid)
{
    return statusMb(pid, "VmRSS:");
}

// Waits until the process's resident memory holds still for half a second.
double settledMb(qint64 pid)
{
    double last = residentMb(pid);
    for (int i = 0; i < 40; ++i) {
        QThread::msleep(250);
        const double now = residentMb(pid);
        if (qAbs(now - last) < 0.2 && i >= 2)
            return now;
        last = now;
    }
    return last;
}

// A screenshot program on the display: something opens its full-screen
// capture, Esc closes it.
class CaptureProgram
{
public:
    CaptureProgram(Display *display, MapWatcher *watcher)
        : m_display(display), m_watcher(watcher)
    {
    }

    bool ok() const { return m_ok; }

    // Until the capture is mapped after `trigger`; negative when it did not come.
    template <typename Trigger>
    double timeToMapped(Trigger trigger)
    {
        m_watcher->drain();
        QElapsedTimer timer;
        timer.start();
        trigger();
        return m_watcher->wait(true, 10000) ? timer.nsecsElapsed() / 1e6 : -1;
    }

    bool closeWithEscape()
    {
        // Esc reaches the capture once it holds the keyboard.
        bool closed = false;
        for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
            QThread::msleep(200);
            fakeKey(m_display, 0, XK_Escape);
            closed = m_watcher->wait(false, 1000);
        }
        QThread::msleep(100);
        return closed;
    }

protected:
    Display *m_display;
    MapWatcher *m_watcher;
    bool m_ok = false;
};

// The kvshot program resident in the tray, as a user runs it; it opens a
// capture as it starts, which is ended at once.
class ResidentKvshot : public CaptureProgram
{
public:
    ResidentKvshot(Display *display, MapWatcher *watcher)
        : CaptureProgram(display, watcher)
    {
        m_program.start(QStringLiteral(KVSHOT_PROGRAM), QStringList());
        m_ok = m_watcher->wait(true, 10000) && close();
    }
    ~ResidentKvshot() { stopProgram(m_program); }

    qint64 pid() const { return m_program.processId(); }
    // Alt+X.
    double open() { return timeToMapped([this] { fakeKey(m_display, XK_Alt_L, XK_x); }); }
    bool close() { return closeWithEscape(); }

private:
    QProcess m_program;
};

// Flameshot's daemon in the tray; `flameshot gui` is what a desktop runs
// for its hot key. Its capture runs in the process that command starts.
class Flameshot : public CaptureProgram
{
public:
    Flameshot(Display *display, MapWatcher *watcher)
        : CaptureProgram(display, watcher)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flameshot")).isEmpty()
            || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return;
        // No first-run messages in the way of the capture.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + QStringLiteral("/flameshot/flameshot.ini");
        QDir().mkpath(QFileInfo(config).absolutePath());
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write("[General]\nshowStartupLaunchMessage=false\nshowDesktopNotification=false\n"
                       "showHelp=false\ncheckForUpdates=false\n");
        file.close();
        // One daemon on this display: one left by an earlier run would make
        // this one leave at once.
        ProcessTools::terminate(QStringLiteral("flameshot"));
        m_daemon.start(QStringLiteral("flameshot"), QStringList());
        if (!m_daemon.waitForStarted(5000))
            return;
        QThread::msleep(1500); // on the bus and in the tray
        m_ok = daemonPid() > 0;
    }
    ~Flameshot()
    {
        stopProgram(m_daemon);
        ProcessTools::terminate(QStringLiteral("flameshot"));
    }

    // The daemon in the tray, while it runs; 0 when none runs.
    qint64 daemonPid() const
    {
        if (m_daemon.state() == QProcess::Running)
            return m_daemon.processId();
        for (const pid_t pid : ProcessTools::findProcesses(QStringLiteral("flameshot"))) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmdline.open(QIODevice::ReadOnly) && !cmdline.readAll().contains("gui"))
                return pid;
        }
        return 0;
    }
    // The capture process that `flameshot gui` runs, while it runs.
    qint64 guiPid() const { return m_gui.state() != QProcess::NotRunning ? m_gui.processId() : 0; }
    double open()
    {
        return timeToMapped([this] { m_gui.start(QStringLiteral("flameshot"), {QStringLiteral("gui")}); });
    }
    bool close()
    {
        const bool closed = closeWithEscape();
        m_gui.waitForFinished(5000);
        return closed;
    }

private:
    QProcess m_daemon;
    QProcess m_gui;
};

// A cold start of the program until its overlay is mapped, beside `flameshot
// gui` (what a desktop runs for Flameshot's hot key: a process of its own
// that reads the screen and shows the capture, its daemon in the tray) until
// Flameshot's is mapped, taken in turns on the same display.
void BM_ProgramStartToMapped(benchmark::State &state)
{
    capture->endCapture();
    Display *display = XOpenDisplay(nullptr);
    MapWatcher watcher;
    Flameshot flameshot(display, &watcher);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        watcher.drain();
        QProcess program;
        QElapsedTimer timer;
        timer.start();
        program.start(QStringLiteral(KVSHOT_PROGRAM), QStringList());
        if (!watcher.wait(true, 10000)) {
            state.SkipWithError("the overlay did not appear");
            break;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        ours.push_back(ms);
        stopProgram(program);
        watcher.wait(false, 2000);
        if (flameshot.ok()) {
            const double fs = flameshot.open();
            if (fs >= 0 && flameshot.close())
                theirs.push_back(fs);
        }
    }
    if (!ours.empty())
        state.counters["kvshot_ms"] = median(ours);
    if (!ours.empty() && !theirs.empty()) {
        state.counters["flameshot_gui_ms"] = median(theirs);
        state.counters["kvshot/flameshot"] = median(ours) / median(theirs);
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_ProgramStartToMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Alt+X on a resident kvshot until its overlay is mapped, beside
// `flameshot gui` until Flameshot's is, taken in turns on the same display.
void BM_HotKeyToMapped(benchmark::State &state)
{
    capture->endCapture();
    Display *display = XOpenDisplay(nullptr);
    MapWatcher watcher;
    ResidentKvshot kvshot(display, &watcher);
    Flameshot flameshot(display, &watcher);
    if (!kvshot.ok()) {
        state.SkipWithError("the overlay did not appear");
        XCloseDisplay(display);
        return;
    }
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const double ms = kvshot.open();
        if (ms < 0) {
            state.SkipWithError("Alt+X did not open the overlay");
            break;
        }
        if (!kvshot.close()) {
            state.SkipWithError("Esc did not close the overlay");
            break;
        }
        ours.push_back(ms);
        state.SetIterationTime(ms / 1000);
        if (flameshot.ok()) {
            const double fs = flameshot.open();
            if (fs >= 0 && flameshot.close())
                theirs.push_back(fs);
        }
    }
    state.counters["kvshot_ms"] = median(ours);
    if (!theirs.empty()) {
        state.counters["flameshot_ms"] = median(theirs);
        state.counters["kvshot/flameshot"] = median(ours) / median(theirs);
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_HotKeyToMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Resident memory in the tray after 20 captures: kvshot after the first and
// the twentieth, and the most it held on the way (kvshot's captures run in
// its own process), beside Flameshot's daemon after 20 of its captures,
// read while it runs. The daemon only waits in the tray: each capture runs
// in a `flameshot gui` process of its own, which ends with it, so the
// daemon's figure is memory left resident between captures, and the
// capture's own peak is that process's (read while the capture is open).
void BM_IdleMemoryAfter20Captures(benchmark::State &state)
{
    capture->endCapture();
    Display *display = XOpenDisplay(nullptr);
    MapWatcher watcher;
    for (auto _ : state) {
        ResidentKvshot kvshot(display, &watcher);
        if (!kvshot.ok()) {
            state.SkipWithError("the overlay did not appear");
            break;
        }
        const double afterFirst = settledMb(kvshot.pid());
        for (int i = 1; i < 20; ++i) {
            if (kvshot.open() < 0 || !kvshot.close()) {
                state.SkipWithError("Alt+X did not open and Esc close the overlay");
                break;
            }
        }
        const double after20 = settledMb(kvshot.pid());
        state.counters["kvshot_MB"] = after20;
        state.counters["kvshot_growth_MB"] = after20 - afterFirst;
        state.counters["kvshot_peak_MB"] = statusMb(kvshot.pid(), "VmHWM:");
        Flameshot flameshot(display, &watcher);
        if (!flameshot.ok())
            continue;
        double guiPeak = 0;
        for (int i = 0; i < 20; ++i) {
            if (flameshot.open() < 0)
                break;
            guiPeak = qMax(guiPeak, statusMb(flameshot.guiPid(), "VmHWM:"));
            if (!flameshot.close())
                break;
        }
        const qint64 daemon = flameshot.daemonPid();
        if (daemon <= 0) {
            state.SkipWithError("Flameshot's daemon is not running");
            break;
        }
        const double theirs = settledMb(daemon);
        state.counters["flameshot_daemon_MB"] = theirs;
        state.counters["flameshot_gui_peak_MB"] = guiPeak;
        state.counters["kvshot/flameshot_daemon"] = after20 / theirs;
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_IdleMemoryAfter20Captures)->Iterations(1)->Unit(benchmark::kMillisecond);

// scrot grabbing the same screen to a file.
void BM_ScrotToFile(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("scrot")).isEmpty()) {
        state.SkipWithError("scrot is not installed");
        return;
    }
    const QString file = QDir::tempPath() + QStringLiteral("/kvshot-bench-scrot.png");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("scrot"), {QStringLiteral("-o"), file});
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    QFile::remove(file);
}
BENCHMARK(BM_ScrotToFile)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CaptureWidget overlay;
    capture = &overlay;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
