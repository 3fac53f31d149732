#include <QApplication>
#include <QWidget>
#include <QtTest>

#include "GlobalMouseEvent.h"
#include "XDoTool.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

// A plain window that only counts the buttons pressed on it.
class ClickTarget : public QWidget
{
public:
    QList<Qt::MouseButton> pressed;

protected:
    void mousePressEvent(QMouseEvent *e) override { pressed.append(e->button()); }
};

class TestGlobalMouseEvent : public QObject
{
    Q_OBJECT

private:
    ClickTarget m_target;
    const QPoint m_start{300, 300};

    void pointerToStart()
    {
        // An absolute move warps the pointer and makes no raw motion.
        QVERIFY(XDoTool::moveTo(m_start));
        QTRY_COMPARE(QCursor::pos(), m_start);
    }

private slots:
    void initTestCase()
    {
        m_target.setGeometry(200, 200, 300, 300);
        m_target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_target));
    }

    void init()
    {
        pointerToStart();
        m_target.pressed.clear();
    }

    void relativeMovesAreReported_data()
    {
        QTest::addColumn<bool>("processWide");
        QTest::newRow("own object") << false;
        QTest::newRow("process-wide object") << true;
    }

    void relativeMovesAreReported()
    {
        QFETCH(bool, processWide);
        GlobalMouseEvent own;
        GlobalMouseEvent &hook = processWide ? *GlobalMouseEvent::instance() : own;
        QVERIFY(processWide ? GlobalMouseEvent::installHook() : hook.install());
        QVERIFY(hook.isInstalled());
        QSignalSpy moved(&hook, &GlobalMouseEvent::mouseMoved);
        QSignalSpy events(&hook, &GlobalMouseEvent::mouseEvent);
        QVERIFY(XDoTool::moveBy(10, -5));
        const QPoint end = m_start + QPoint(10, -5);
        QTRY_VERIFY(!moved.isEmpty() && moved.last().at(0).toPoint() == end);
        const auto event = events.last().at(0).value<QSharedPointer<QMouseEvent>>();
        QVERIFY(event);
        QCOMPARE(event->type(), QEvent::MouseMove);
        QCOMPARE(event->globalPos(), end);
        QCOMPARE(event->button(), Qt::NoButton);
        if (processWide) {
            QVERIFY(GlobalMouseEvent::removeHook());
            QVERIFY(!hook.isInstalled());
        }
    }

    // A pointer moved without an input device (warped, or by absolute XTEST
    // motion from remote desktop or an on-screen keyboard) makes no raw
    // event: while the position is watched it is reported all the same,
    // once per stop, for the hook itself and for the process-wide object.
    void warpedPointerIsReportedWhileWatched_data() { relativeMovesAreReported_data(); }

    void warpedPointerIsReportedWhileWatched()
    {
        QFETCH(bool, processWide);
        GlobalMouseEvent own;
        GlobalMouseEvent &hook = processWide ? *GlobalMouseEvent::instance() : own;
        hook.setPositionWatched(true);
        QVERIFY(hook.install());
        QSignalSpy moved(&hook, &GlobalMouseEvent::mouseMoved);
        for (const QPoint &to : {QPoint(1500, 800), QPoint(40, 1000), QPoint(960, 30)}) {
            QVERIFY(XDoTool::moveTo(to));
            QTRY_VERIFY(!moved.isEmpty() && moved.last().at(0).toPoint() == to);
        }
        hook.setPositionWatched(false);
        if (processWide)
            QVERIFY(GlobalMouseEvent::removeHook());
    }

    // A pointer that reports a thousand times a second (a gaming mouse, a
    // pen) must not make a thousand window moves: at most one move per
    // frame, and the last one where the pointer came to rest.
    void burstOfMovesIsFoldedPerFrame()
    {
        GlobalMouseEvent hook;
        QVERIFY(hook.install());
        QVERIFY(hook.moveInterval() >= 4);
        QSignalSpy moved(&hook, &GlobalMouseEvent::mouseMoved);

        const int steps = 1000;
        std::atomic<bool> done{false};
        QElapsedTimer clock;
        clock.start();
        std::thread sender([&done] {
            Display *display = XOpenDisplay(nullptr);
            for (int i = 0; display && i < steps; ++i) {
                XTestFakeRelativeMotionEvent(display, i % 2 ? 0 : 1, i % 2 ? 1 : 0, CurrentTime);
                XFlush(display);
                usleep(1000);
            }
            if (display)
                XCloseDisplay(display);
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        sender.join();
        const qint64 elapsed = clock.elapsed();
        const QPoint end = m_start + QPoint(steps / 2, steps / 2);
        QTRY_COMPARE(QCursor::pos(), end);
        QTRY_VERIFY(!moved.isEmpty() && moved.last().at(0).toPoint() == end);
        QVERIFY2(moved.count() <= elapsed / hook.moveInterval() + 3,
                 qPrintable(QStringLiteral("%1 moves reported in %2 ms").arg(moved.count()).arg(elapsed)));
        QVERIFY(moved.count() >= 2);
    }

    // A press right after a move comes after that move and at its position.
    void moveBeforePressKeepsItsPlace()
    {
        GlobalMouseEvent hook;
        QVERIFY(hook.install());
        QSignalSpy events(&hook, &GlobalMouseEvent::mouseEvent);
        QVERIFY(XDoTool::exec({QStringLiteral("mousemove_relative"), QStringLiteral("7"), QStringLiteral("3"),
                               QStringLiteral("mousemove_relative"), QStringLiteral("7"), QStringLiteral("3"),
                               QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(!events.isEmpty()
                    && events.last().at(0).value<QSharedPointer<QMouseEvent>>()->type()
                        == QEvent::MouseButtonRelease);
        const QPoint end = m_start + QPoint(14, 6);
        QList<QEvent::Type> types;
        for (const QList<QVariant> &e : qAsConst(events))
            types.append(e.at(0).value<QSharedPointer<QMouseEvent>>()->type());
        QCOMPARE(types.mid(types.size() - 3),
                 (QList<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
        QCOMPARE(events.at(events.size() - 3).at(0).value<QSharedPointer<QMouseEvent>>()->globalPos(), end);
        QCOMPARE(events.at(events.size() - 2).at(0).value<QSharedPointer<QMouseEvent>>()->globalPos(), end);
        QTRY_COMPARE(m_target.pressed, QList<Qt::MouseButton>{Qt::LeftButton});
    }

    void buttonsAreReportedAndStillDelivered_data()
    {
        QTest::addColumn<int>("xButton");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << 1 << Qt::LeftButton;
        QTest::newRow("middle") << 2 << Qt::MiddleButton;
        QTest::newRow("right") << 3 << Qt::RightButton;
        QTest::newRow("back") << 8 << Qt::BackButton;
        QTest::newRow("forward") << 9 << Qt::ForwardButton;
    }

    void buttonsAreReportedAndStillDelivered()
    {
        QFETCH(int, xButton);
        QFETCH(Qt::MouseButton, button);
        GlobalMouseEvent hook;
        QVERIFY(hook.install());
        QSignalSpy pressed(&hook, &GlobalMouseEvent::mousePressed);
        QSignalSpy released(&hook, &GlobalMouseEvent::mouseReleased);
        QSignalSpy events(&hook, &GlobalMouseEvent::mouseEvent);

        QVERIFY(XDoTool::click(xButton));
        QTRY_COMPARE(released.count(), 1);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).value<Qt::MouseButton>(), button);
        QCOMPARE(pressed.at(0).at(1).toPoint(), m_start);
        QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), button);
        QCOMPARE(events.count(), 2);
        const auto press = events.at(0).at(0).value<QSharedPointer<QMouseEvent>>();
        QCOMPARE(press->type(), QEvent::MouseButtonPress);
        QCOMPARE(press->button(), button);
        QCOMPARE(press->globalPos(), m_start);
        // The window under the pointer still gets its click.
        QTRY_COMPARE(m_target.pressed, QList<Qt::MouseButton>{button});
    }

    void wheelStepsAreReported_data()
    {
        QTest::addColumn<int>("xButton");
        QTest::addColumn<QPoint>("angle");
        QTest::newRow("up") << 4 << QPoint(0, 120);
        QTest::newRow("down") << 5 << QPoint(0, -120);
        QTest::newRow("left") << 6 << QPoint(120, 0);
    }

    void wheelStepsAreReported()
    {
        QFETCH(int, xButton);
        QFETCH(QPoint, angle);
        GlobalMouseEvent hook;
        QVERIFY(hook.install());
        QSignalSpy wheel(&hook, &GlobalMouseEvent::wheelTurned);
        QSignalSpy wheelEvents(&hook, &GlobalMouseEvent::wheelEvent);
        QSignalSpy buttons(&hook, &GlobalMouseEvent::mouseEvent);
        QVERIFY(XDoTool::click(xButton));
        QVERIFY(XDoTool::click(1)); // marks the end
        QTRY_COMPARE(buttons.count(), 2);
        QCOMPARE(wheel.count(), 1);
        QCOMPARE(wheel.at(0).at(0).toPoint(), angle);
        QCOMPARE(wheel.at(0).at(1).toPoint(), m_start);
        QCOMPARE(wheelEvents.at(0).at(0).value<QSharedPointer<QWheelEvent>>()->angleDelta(), angle);
    }

    // Uninstalled, an object reports nothing, while another one that is still
    // installed keeps receiving.
    void uninstallStopsReports_data()
    {
        QTest::addColumn<bool>("otherInstalled");
        QTest::newRow("alone") << false;
        QTest::newRow("another still installed") << true;
    }

    void uninstallStopsReports()
    {
        QFETCH(bool, otherInstalled);
        GlobalMouseEvent hook;
        GlobalMouseEvent other;
        QVERIFY(hook.install());
        QVERIFY(hook.install());
        if (otherInstalled)
            QVERIFY(other.install());
        QVERIFY(hook.uninstall());
        QVERIFY(!hook.isInstalled());
        QVERIFY(hook.uninstall());
        QSignalSpy spy(&hook, &GlobalMouseEvent::mousePressed);
        QSignalSpy otherSpy(&other, &GlobalMouseEvent::mousePressed);

        QVERIFY(XDoTool::click(3));
        QTRY_COMPARE(m_target.pressed.count(), 1);
        if (otherInstalled)
            QTRY_COMPARE(otherSpy.count(), 1);
        QCOMPARE(spy.count(), 0);

        // Installing again after the last uninstall selects the events anew.
        QVERIFY(hook.install());
        QVERIFY(XDoTool::click(3));
        QTRY_COMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestGlobalMouseEvent)

#include "tst_globalmouseevent.moc"
