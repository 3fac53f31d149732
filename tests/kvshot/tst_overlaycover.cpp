// kvshot's capture overlay covers every window, also the roll call, which
// keeps itself on top by raising its window again and again, and a window
// opened while the capture is up: where the roll call stands the user sees
// what the capture's picture holds there dimmed like the rest of the
// screen, and a selection dragged over it shows its frame there. The real
// kvdm and kvshot programs, driven from outside through the X server; on
// the bare X server and under window managers with and without their
// compositors (the test's variants).
#include "ShotFixture.h"

#include "DesktopSession.h"
#include "RootStacking.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XWindows.h"

#include <ProcessTools.h>

namespace {

const QString rollCallTitle = QStringLiteral("lumo随机点名");

QString program(const char *name)
{
    return qEnvironmentVariable("LUMO_BINARY_DIR") + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/')
           + QLatin1String(name);
}

// The overlay's window: kvshot's shown window as large as the screen.
quint32 overlayWindow()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    for (const QByteArray &id : XDoTool::run({"search", "--onlyvisible", "--classname", "^kvshot$"}).split('\n')) {
        const quint32 window = id.trimmed().toUInt();
        if (window && XWindows::geometry(window).size() == screen)
            return window;
    }
    return 0;
}

// A picture as the overlay shows it outside the selection: darkened by the
// black of alpha 120 laid over it.
QImage dimmed(const QImage &picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(qRed(line[x]) * 135 / 255, qGreen(line[x]) * 135 / 255, qBlue(line[x]) * 135 / 255);
    }
    return out;
}

// How many places along a band three pixels across a line show the
// selection's cyan frame.
int frameAlong(const QRect &band)
{
    const QImage shown = Screen::grab(band);
    const bool across = band.width() > band.height();
    const int length = across ? shown.width() : shown.height();
    int found = 0;
    for (int i = 0; i < length; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QColor c = across ? shown.pixelColor(i, j) : shown.pixelColor(j, i);
            if (c.green() - c.red() > 100 && c.blue() - c.red() > 100) {
                ++found;
                break;
            }
        }
    }
    return found;
}

} // namespace

class TestOverlayCover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void overlayCoversTheRollCall_data();
    void overlayCoversTheRollCall();

private:
    // The roll call's window lies under the overlay on the server, and the
    // screen shows its picture there as the overlay dims it: a blinking
    // caret aside, every pixel.
    bool rollCallCovered(quint32 overlay, const QImage &seen, QString *why) const;
    // Starts the roll call and waits until it is on the screen, and with
    // `onTop` until it shows there above the desktop.
    void startRollCall(bool onTop);
    // What a blinking caret may change in the roll call's picture.
    int caretPixels() const { return 2 * m_rollCallArea.height(); }

    WindowManager m_wm;
    Desktop *m_desktop = nullptr;
    QProcess m_rollCall;
    QProcess m_shot;
    quint32 m_rollCallWindow = 0;
    QRect m_rollCallArea;
};

void TestOverlayCover::initTestCase()
{
    const QString variant = TestVariant::name();
    if (WindowManager::isWindowManager(variant))
        QVERIFY2(m_wm.start(variant), qPrintable(variant));
    // A plain grey desktop, so that the dimming shows.
    m_desktop = new Desktop(QColor(150, 150, 150));
    m_desktop->markAsDesktop();
    QVERIFY(m_desktop->showOnScreen());

    startRollCall(true);
}

void TestOverlayCover::startRollCall(bool onTop)
{
    m_rollCall.setProcessChannelMode(QProcess::ForwardedChannels);
    m_rollCall.start(program("kvdm"), QStringList());
    QVERIFY(m_rollCall.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT((m_rollCallWindow = XDoTool::window(m_rollCall.processId(), rollCallTitle)) != 0,
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(XWindows::viewable(m_rollCallWindow), 20000);
    // Where a window manager puts it once it has framed it.
    if (m_wm.isRunning())
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::managed(m_rollCallWindow), 20000);
    // Painted over the desktop where the window manager placed it.
    QTRY_VERIFY_WITH_TIMEOUT(!(m_rollCallArea = XWindows::geometry(m_rollCallWindow)).isEmpty()
                                 && (!onTop
                                     || Screen::countOnScreen(m_rollCallArea, m_desktop->colour())
                                            < m_rollCallArea.width() * m_rollCallArea.height() / 10),
                             20000);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The drag below runs from the roll call's middle some way beyond it.
    QVERIFY2(screen.contains(m_rollCallArea.adjusted(0, 0, 160, 160)),
             qPrintable(QStringLiteral("the roll call at %1,%2").arg(m_rollCallArea.x()).arg(m_rollCallArea.y())));
}

void TestOverlayCover::cleanupTestCase()
{
    DesktopSession::stop(m_rollCall);
    delete m_desktop;
}

void TestOverlayCover::cleanup()
{
    DesktopSession::stop(m_shot);
    QTRY_VERIFY(!overlayWindow());
    // The next kvshot starts only once this one has let go of its guard.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessTools::isRunning(QStringLiteral("kvshot")), 10000);
}

bool TestOverlayCover::rollCallCovered(quint32 overlay, const QImage &seen, QString *why) const
{
    const RootStacking stacking = RootStacking::read();
    if (!stacking.isAbove(overlay, m_rollCallWindow)) {
        *why = QStringLiteral("the roll call lies above the overlay:\n") + stacking.text();
        return false;
    }
    const int wrong = Screen::differing(Screen::grab(m_rollCallArea), dimmed(seen));
    if (wrong < 0 || wrong > caretPixels()) {
        *why = QStringLiteral("%1 pixels of the roll call are not dimmed").arg(wrong);
        return false;
    }
    return true;
}

// The overlay as kvshot shows it when started (as helper starts it) and as
// it shows it again for its hot key, after the roll call raised itself in
// between; and the roll call opened while the overlay is up, which stays
// hidden under it.
void TestOverlayCover::overlayCoversTheRollCall_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("started") << QStringLiteral("started");
    QTest::newRow("again by its hot key") << QStringLiteral("again");
    QTest::newRow("roll call opened over it") << QStringLiteral("opened");
}

void TestOverlayCover::overlayCoversTheRollCall()
{
    QFETCH(QString, how);
    const bool opened = how == QLatin1String("opened");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The pointer rests far from the roll call: the magnifier that follows
    // it hides nothing of it.
    QVERIFY(XDoTool::moveTo(m_rollCallArea.center().x() < screen.center().x() ? screen.bottomRight() - QPoint(5, 5)
                                                                              : QPoint(5, screen.bottom() - 5)));
    // What the overlay shows dimmed where the roll call stands.
    QImage seen = Screen::grab(m_rollCallArea);
    if (opened) {
        DesktopSession::stop(m_rollCall);
        QTRY_VERIFY(!XWindows::viewable(m_rollCallWindow));
        QTRY_VERIFY(Screen::countOnScreen(m_rollCallArea, m_desktop->colour())
                    == m_rollCallArea.width() * m_rollCallArea.height());
    }

    m_shot.setProcessChannelMode(QProcess::ForwardedChannels);
    m_shot.start(program("kvshot"), QStringList());
    QVERIFY(m_shot.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(overlayWindow() != 0, 20000);
    if (how == QLatin1String("again")) {
        // Escape once the overlay holds the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(XDoTool::focused() == overlayWindow(), 20000);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayWindow() == 0, 20000);
        QVERIFY(XDoTool::exec({"windowraise", QString::number(m_rollCallWindow)}));
        // Shown again as it was, once a compositor has faded the overlay out.
        QTRY_VERIFY_WITH_TIMEOUT(Screen::differing(Screen::grab(m_rollCallArea), seen) <= caretPixels(), 20000);
        QVERIFY(XDoTool::key("alt+a"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayWindow() != 0, 20000);
    } else if (opened) {
        startRollCall(false);
        if (QTest::currentTestFailed())
            return;
        // The desktop, which the overlay's picture holds there.
        seen = QImage(m_rollCallArea.size(), QImage::Format_RGB32);
        seen.fill(m_desktop->colour());
    }
    const quint32 overlay = overlayWindow();
    QString why;
    QTRY_VERIFY2_WITH_TIMEOUT(rollCallCovered(overlay, seen, &why), qPrintable(why), 30000);
    // The roll call raises itself as it does every half second: the
    // overlay stays in front.
    QVERIFY(XDoTool::exec({"windowraise", QString::number(m_rollCallWindow)}));
    QTRY_VERIFY2_WITH_TIMEOUT(rollCallCovered(overlay, seen, &why), qPrintable(why), 30000);

    // A drag from the roll call's middle to beyond its corner selects: the
    // frame's top and left edges run over the roll call, and inside it the
    // roll call's picture shows undimmed.
    const QPoint from = m_rollCallArea.center();
    const QPoint to = m_rollCallArea.bottomRight() + QPoint(120, 120);
    QVERIFY(XDoTool::drag(from, to));
    QVERIFY(XDoTool::exec({"windowraise", QString::number(m_rollCallWindow)}));
    // Raised, the roll call lies in front until the overlay is raised
    // again, and what it uncovered keeps its pixels until it repaints: the
    // screen is looked at once the overlay is back on top.
    QTRY_VERIFY2_WITH_TIMEOUT(RootStacking::read().isAbove(overlay, m_rollCallWindow),
                              qPrintable(RootStacking::read().text()), 30000);
    const QRect topEdge(from.x(), from.y() - 1, m_rollCallArea.right() - from.x(), 3);
    const QRect leftEdge(from.x() - 1, from.y(), 3, m_rollCallArea.bottom() - from.y());
    const QRect inside = QRect(from + QPoint(8, 8), m_rollCallArea.bottomRight());
    // All but where the handles' white borders cross the line.
    const auto frameShown = [&] {
        return frameAlong(topEdge) >= topEdge.width() - 12 && frameAlong(leftEdge) >= leftEdge.height() - 12;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(frameShown(),
                              qPrintable(QStringLiteral("the frame's edges show %1 of %2 and %3 of %4 pixels\n%5")
                                             .arg(frameAlong(topEdge))
                                             .arg(topEdge.width())
                                             .arg(frameAlong(leftEdge))
                                             .arg(leftEdge.height())
                                             .arg(RootStacking::read().text())),
                              30000);
    const QImage selected = seen.copy(inside.translated(-m_rollCallArea.topLeft()));
    QVERIFY(Screen::differing(Screen::grab(inside), selected) <= 2 * inside.height());
}

QTEST_MAIN(TestOverlayCover)
#include "tst_overlaycover.moc"
