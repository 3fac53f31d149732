// The transparent board shows the windows below the page: another
// program's window of one colour stands under the page, its pixels show
// where nothing is drawn, and a stroke drawn over it shows on top. With a
// compositor the page itself is see-through; without one helper paints its
// own picture of the screen. On the bare X server and under window
// managers with and without their compositors (the test's variants).
#include <QtTest>

#include <QProcess>

#include <memory>

#include "BoxKit.h"
#include "DrawScene.h"
#include "Helper.h"
#include "PageKit.h"
#include "RootStacking.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XWindows.h"

namespace {

const QColor below(0x20, 0x60, 0xc0);

} // namespace

class TestSeeThrough : public QObject
{
    Q_OBJECT

private:
    QProcess m_other;
    quint32 m_otherWindow = 0;
    QRect m_otherArea;

private slots:
    void initTestCase()
    {
        // An xterm in one colour throughout: its text, its cursor and its
        // border all the colour of its background.
        const QString colour = below.name();
        m_other.start(QStringLiteral("xterm"), {"-T", "below", "-geometry", "60x20+500+300", "-bg", colour, "-fg",
                                                colour, "-cr", colour, "-bd", colour, "-e", "sleep", "600"});
        QVERIFY(m_other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT((m_otherWindow = XDoTool::window(m_other.processId(), QStringLiteral("^below$"))) != 0,
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::viewable(m_otherWindow), 15000);
        if (WindowManager::isWindowManager(TestVariant::name()))
            QTRY_VERIFY_WITH_TIMEOUT(XWindows::managed(m_otherWindow), 15000);
        m_otherArea = XWindows::geometry(m_otherWindow);
        QVERIFY(m_otherArea.width() > 300 && m_otherArea.height() > 200);
        QTRY_VERIFY_WITH_TIMEOUT(Screen::countOnScreen(m_otherArea, below) == m_otherArea.width() * m_otherArea.height(),
                                 15000);
    }

    void cleanupTestCase()
    {
        m_other.terminate();
        if (!m_other.waitForFinished(3000))
            m_other.kill();
    }

    // helper starts on its transparent board in drawing mode, above the
    // xterm; a stroke goes across the xterm's middle.
    void windowBelowShowsThrough()
    {
        Helper w;
        w.show();
        QVERIFY(XWindows::waitUntilShown(&w));
        QVERIFY(w.currentScene()->isTransparent());
        QTRY_VERIFY2_WITH_TIMEOUT(RootStacking::read().isAbove(XWindows::id(&w), m_otherWindow),
                                  qPrintable(RootStacking::read().text()), 15000);
        // The pointer away from what is looked at: its follower draws nothing there.
        QVERIFY(XDoTool::moveTo(QPoint(1800, 1000)));
        const QRect inner = m_otherArea.adjusted(20, 20, -20, -20);
        const int all = inner.width() * inner.height();
        QTRY_VERIFY2_WITH_TIMEOUT(Screen::countOnScreen(inner, below) == all,
                                  qPrintable(QStringLiteral("%1 of %2 pixels of the window below show")
                                                 .arg(Screen::countOnScreen(inner, below))
                                                 .arg(all)),
                                  15000);

        const QPoint from(m_otherArea.left() + 40, m_otherArea.center().y());
        const QPoint to(m_otherArea.right() - 40, m_otherArea.center().y());
        QVERIFY(PageKit::strokeOn(w.currentScene(), from, to));
        const QColor ink = w.pen().color;
        // Across the stroke's middle: the ink on top, the window's colour
        // beside it.
        const QRect across(m_otherArea.center().x(), inner.top(), 1, inner.height());
        QTRY_VERIFY2_WITH_TIMEOUT(Screen::countOnScreen(across, ink) >= 2,
                                  qPrintable(QStringLiteral("the stroke shows in %1 pixels").arg(
                                      Screen::countOnScreen(across, ink))),
                                  15000);
        const int inked = Screen::countOnScreen(across, ink, 60);
        QVERIFY2(Screen::countOnScreen(across, below) >= across.height() - inked - 8,
                 qPrintable(QStringLiteral("%1 of %2 pixels beside the stroke show the window below")
                                .arg(Screen::countOnScreen(across, below))
                                .arg(across.height() - inked)));
        const QRect aside(inner.left(), inner.top(), inner.width(), from.y() - 30 - inner.top());
        QCOMPARE(Screen::countOnScreen(aside, below), aside.width() * aside.height());
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runUnderVariant<TestSeeThrough>(argc, argv);
}

#include "tst_seethrough.moc"
