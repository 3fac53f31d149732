// The magnifier, the big cursor and the double right-click switch, driven
// by real pointer moves and clicks from outside the program.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "ClickCounter.h"
#include "GlobalMouseEvent.h"
#include "PointerFeatures.h"
#include "RootStacking.h"
#include "QTMagnifier.h"
#include "customMouse.h"
#include "followMouseInfo.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XWindows.h"

using XDoTool::moveBy;

class TestPointerFeatures : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QWidget m_window; // stands for the full-screen window
    PointerFeatures *m_features = nullptr;

    bool hookInstalled() const { return GlobalMouseEvent::instance()->isInstalled(); }

    bool rightClickSettled() const
    {
        return !m_features->findChild<ClickCounter *>()->isCounting();
    }

    // Puts the pointer at `at` with a real move the hook sees.
    bool hover(const QPoint &at)
    {
        const QPoint from = QCursor::pos();
        return moveBy(at.x() - from.x(), at.y() - from.y())
            && QTest::qWaitFor([at] { return QCursor::pos() == at; }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The magnifier keeps its settings in the working directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_window.resize(QGuiApplication::primaryScreen()->size());
    }

    void init()
    {
        m_features = new PointerFeatures(&m_window);
        QCursor::setPos(500, 400);
        QTRY_COMPARE(QCursor::pos(), QPoint(500, 400));
    }

    void cleanup()
    {
        delete m_features;
        m_features = nullptr;
        QVERIFY(!hookInstalled());
    }

    // The hook is in exactly while the double right-click switch, the
    // magnifier or the big cursor needs it, whatever turned them on or off.
    // G, M, C: the hot-key toggles; m1/m0, c1/c0: the settings centre's
    // switches; R: a real right click elsewhere on the desktop.
    void hookIsInOnlyWhileNeeded_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("magnify");

        QTest::newRow("nothing") << "" << false << false;
        QTest::newRow("switch on") << "G" << true << false;
        QTest::newRow("switch on, off") << "G G" << false << false;
        QTest::newRow("magnifier on") << "M" << true << true;
        QTest::newRow("magnifier on, off") << "M M" << false << false;
        QTest::newRow("big cursor on, off") << "C C" << false << false;
        QTest::newRow("big cursor off keeps the magnifier's") << "C M C" << true << true;
        QTest::newRow("magnifier off keeps the switch's") << "G M M" << true << false;
        QTest::newRow("switch off keeps the big cursor's") << "C G G" << true << false;
        QTest::newRow("settings centre on and off") << "m1 c1 m0 c0" << false << false;
        QTest::newRow("settings centre off after hot key") << "C c0" << false << false;
        QTest::newRow("right click hides the only magnifier") << "M R" << false << false;
        QTest::newRow("right click keeps the switch's hook") << "G M R" << true << false;
        QTest::newRow("right click keeps the big cursor's hook") << "C M R" << true << false;
    }

    void hookIsInOnlyWhileNeeded()
    {
        QFETCH(QString, steps);
        QFETCH(bool, installed);
        QFETCH(bool, magnify);
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("G")) {
                m_features->toggleGlobalHook();
            } else if (step == QLatin1String("M")) {
                m_features->toggleMagnifier();
            } else if (step == QLatin1String("C")) {
                m_features->toggleBigCursor();
            } else if (step.startsWith(QLatin1Char('m'))) {
                m_features->onIsMagnify(step.endsWith(QLatin1Char('1')));
            } else if (step.startsWith(QLatin1Char('c'))) {
                m_features->onIsGlobalMouse(step.endsWith(QLatin1Char('1')));
            } else if (step == QLatin1String("R")) {
                // Off the magnifier, which the move carries away from the
                // pointer.
                QVERIFY(moveBy(40, 30));
                QTRY_VERIFY(!m_features->magnifier()->geometry().contains(QCursor::pos()));
                QVERIFY(XDoTool::exec({QStringLiteral("click"), QStringLiteral("3")}));
                QTRY_VERIFY(!m_features->isMagnify());
            }
        }
        QCOMPARE(hookInstalled(), installed);
        QCOMPARE(m_features->isMagnify(), magnify);
        QTRY_COMPARE(XWindows::viewable(m_features->magnifier()->winId()), magnify);
    }

    // The magnifier goes beside the pointer, on the side away from the
    // nearer edges of the window, and follows every move.
    void magnifierFollowsByQuadrant()
    {
        QSignalSpy mouseMode(m_features, &PointerFeatures::mouseModeWanted);
        m_features->toggleMagnifier();
        QCOMPARE(mouseMode.count(), 1);
        QTRY_VERIFY(XWindows::viewable(m_features->magnifier()->winId()));
        const QSize m = m_features->magnifier()->size();
        const QList<QPoint> stops{{300, 200}, {1500, 200}, {1500, 900}, {300, 900}, {330, 230}};
        for (const QPoint &p : stops) {
            QVERIFY(hover(p));
            const int left = p.x() > 960 ? p.x() - m.width() + 10 : p.x() + 10;
            const int top = p.y() > 540 ? p.y() - m.height() - 35 : p.y() + 30;
            QTRY_COMPARE(XWindows::geometry(m_features->magnifier()->winId()).topLeft(), QPoint(left, top));
        }
        // On the middle line it stays where it was.
        const QPoint before = XWindows::geometry(m_features->magnifier()->winId()).topLeft();
        QVERIFY(hover(QPoint(960, 300)));
        QVERIFY(hover(QPoint(960, 320)));
        // The hook reports the moves before a press that follows them.
        QSignalSpy pressed(m_features, &PointerFeatures::leftPressed);
        QVERIFY(XDoTool::exec({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(pressed.count(), 1);
        QCOMPARE(XWindows::geometry(m_features->magnifier()->winId()).topLeft(), before);
    }

    // The big cursor's picture tip rides at the pointer on relative moves.
    void bigCursorFollowsTheMoves()
    {
        QSignalSpy pageCursor(m_features, &PointerFeatures::pageCursorWanted);
        m_features->setCursorPicture(100, QStringLiteral("pen5.png"));
        m_features->toggleBigCursor();
        QVERIFY(m_features->bigCursorShown());
        QCOMPARE(pageCursor.takeFirst(), QVariantList({0, QStringLiteral("pen5.png")}));
        customMouse *cursor = m_features->bigCursor();
        QTRY_VERIFY(XWindows::viewable(cursor->winId()));
        QCOMPARE(XWindows::geometry(cursor->winId()).topLeft(), QPoint(500 - 100 / 6, 402));
        QPoint pointer(500, 400);
        for (const QPoint &step : {QPoint(25, 10), QPoint(-60, 3), QPoint(1, 1), QPoint(200, -150)}) {
            QVERIFY(moveBy(step.x(), step.y()));
            pointer += step;
            QTRY_COMPARE(XWindows::geometry(cursor->winId()).topLeft(),
                         QPoint(pointer.x() - 100 / 6 + 3, pointer.y() + 2));
        }
        m_features->toggleBigCursor();
        QCOMPARE(pageCursor.takeFirst(), QVariantList({100, QStringLiteral("pen5.png")}));
        QTRY_VERIFY(!XWindows::viewable(cursor->winId()));
    }

    // Entering mouse mode maps the full-screen window again: the big cursor
    // comes back above it, and the pen label goes.
    void mouseModeKeepsTheBigCursorOnTop()
    {
        m_features->toggleBigCursor();
        QTRY_VERIFY(XWindows::viewable(m_features->bigCursor()->winId()));
        m_features->showPenInfo(5, QStringLiteral("line"), QColor(Qt::red), 255, true, 1920);
        QWidget cover;
        cover.setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
        cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        const quint32 cursor = quint32(m_features->bigCursor()->winId());
        QTRY_VERIFY(RootStacking::read().isAbove(quint32(cover.winId()), cursor));
        m_features->enterMouseMode();
        QVERIFY(!m_features->penLabel()->isVisible());
        QTRY_VERIFY2(RootStacking::read().isAbove(cursor, quint32(cover.winId())),
                     qPrintable(RootStacking::read().text()));
    }

    void doubleRightClickSwitches_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("switches");
        QTest::newRow("one press") << 1 << 0;
        QTest::newRow("two presses") << 2 << 1;
        QTest::newRow("three presses") << 3 << 0;
    }

    void doubleRightClickSwitches()
    {
        QFETCH(int, clicks);
        QFETCH(int, switches);
        QSignalSpy switched(m_features, &PointerFeatures::doubleRightClicked);
        m_features->toggleGlobalHook();
        QVERIFY(XDoTool::exec({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                         QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("3")}));
        QTRY_VERIFY(!rightClickSettled());
        QTRY_VERIFY(rightClickSettled());
        QCOMPARE(switched.count(), switches);
    }

    // The pen label shows for a second while the program goes on: the call
    // returns with the label up, so nothing (a hot key, the exit) can run
    // inside a wait for it.
    void penLabelShowsWithoutWaiting()
    {
        followMouseInfo *label = m_features->penLabel();
        m_features->showPenInfo(8, QStringLiteral("ellipse"), QColor(Qt::blue), 180, true, 1920);
        QVERIFY(label->isVisible());
        QTRY_VERIFY(XWindows::viewable(label->winId()));
        QCOMPARE(XWindows::geometry(label->winId()).topLeft(), QPoint(500, 400));
        QCOMPARE(label->findChild<QLabel *>(QStringLiteral("penAlpha"))->text(), QStringLiteral("180"));
        QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible(), 3000);

        // Without the follow option it is filled but stays hidden.
        m_features->showPenInfo(3, QStringLiteral("line"), QColor(Qt::red), 90, false, 1920);
        QCOMPARE(label->findChild<QLabel *>(QStringLiteral("penAlpha"))->text(), QStringLiteral("90"));
        QVERIFY(!label->isVisible());
    }

    // A wheel turn anywhere, seen by the hook, writes nothing.
    void wheelTurnsWriteNothing()
    {
        static QStringList written;
        written.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { written << message; });
        QSignalSpy turned(GlobalMouseEvent::instance(), &GlobalMouseEvent::wheelEvent);
        m_features->toggleGlobalHook();
        const bool seen = XDoTool::exec({QStringLiteral("click"), QStringLiteral("4")})
                          && QTest::qWaitFor([&] { return turned.count() > 0; }, 10000);
        QCoreApplication::processEvents();
        m_features->toggleGlobalHook();
        qInstallMessageHandler(before);
        QVERIFY(seen);
        QCOMPARE(written, QStringList());
    }
};

QTEST_MAIN(TestPointerFeatures)
#include "tst_pointerfeatures.moc"
