#include <QtTest>
#include <QPushButton>
#include <QScreen>

#include "ClickCounter.h"
#include "FMenu.h"
#include "PanelTestSupport.h"

using PanelTest::EventCounter;

namespace {
const QPoint away(300, 300);

QList<bool> flags(const QSignalSpy &spy)
{
    QList<bool> got;
    for (const QList<QVariant> &s : spy)
        got << s.at(0).toBool();
    return got;
}

QStringList strings(const QSignalSpy &spy)
{
    QStringList got;
    for (const QList<QVariant> &s : spy)
        got << s.at(0).toString();
    return got;
}
} // namespace

// The X server's times of the left presses on a widget.
class PressTimes : public QObject
{
public:
    explicit PressTimes(QWidget *widget) { widget->installEventFilter(this); }
    QList<ulong> times;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() == Qt::LeftButton && (times.isEmpty() || times.last() != press->timestamp()))
                times << press->timestamp();
        }
        return false;
    }
};

class TestFMenu : public QObject
{
    Q_OBJECT

private:
    FMenu *menu = nullptr;
    // Since the last burst of clicks: Qt takes a press within its double-click
    // interval of the one before for a double click, also across bursts.
    QElapsedTimer sinceLastBurst;

    QPushButton *logo() const { return menu->findChild<QPushButton *>(QStringLiteral("logoBtn")); }
    bool clickTimerIdle() const
    {
        return !menu->findChild<ClickCounter *>()->isCounting();
    }
    bool hoverLogo()
    {
        QCursor::setPos(XDoTool::centreOf(logo()));
        return QTest::qWaitFor([this] { return logo()->underMouse(); }, 5000);
    }
    // A mouse event sent to the window itself, as where the logo does not
    // take it.
    void sendToWindow(QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                      Qt::MouseButtons held)
    {
        QMouseEvent event(type, menu->mapFromGlobal(global), global, button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(menu, &event);
    }

private slots:
    void init()
    {
        QCursor::setPos(away);
        menu = new FMenu;
        menu->move(1700, 900);
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
    }
    void cleanup()
    {
        delete menu;
        menu = nullptr;
    }

    void looksOfTheLogo()
    {
        QCOMPARE(menu->size(), QSize(40, 40));
        QCOMPARE(logo()->size(), QSize(40, 40));
        QVERIFY(!logo()->icon().pixmap(QSize(40, 40)).isNull());
        QVERIFY(logo()->text().isEmpty());
        const Qt::WindowFlags floating = Qt::Tool | Qt::X11BypassWindowManagerHint
                                         | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        QCOMPARE(menu->windowFlags() & floating, floating);
    }

    // Half transparent at rest, opaque and grey while the pointer is over it.
    void opacityFollowsThePointer()
    {
        QCOMPARE(menu->windowOpacity(), 0.6);
        QVERIFY(hoverLogo());
        QTRY_COMPARE(menu->windowOpacity(), 1.0);
        QVERIFY(logo()->styleSheet().contains(QStringLiteral("rgba(200,200,200,255)")));
        QCursor::setPos(away);
        QTRY_COMPARE(menu->windowOpacity(), 0.6);
        QVERIFY(logo()->styleSheet().contains(QStringLiteral("rgb(255,255,255)")));
    }

    // Real clicks on the hovered logo: each click flips the pop-out menu at
    // once, the click count is reported after 300 ms.
    void clicks_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QList<bool>>("popOut"); // after the hover's true
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("doubleClicks");
        QTest::newRow("single") << 1 << QList<bool>{false} << QStringList{"mouseBtnOne"} << 0;
        QTest::newRow("double") << 2 << QList<bool>{false, true} << QStringList{"mouseBtnTwo"}
                                << 1;
        QTest::newRow("triple") << 3 << QList<bool>{false, true, false} << QStringList{} << 1;
    }

    void clicks()
    {
        QFETCH(int, clicks);
        QFETCH(QList<bool>, popOut);
        QFETCH(QStringList, names);
        QFETCH(int, doubleClicks);
        // A loaded machine may deliver the clicks of one burst further
        // apart than a click period: the X server's times tell, and such a
        // burst is clicked again.
        for (int attempt = 1;; ++attempt) {
            QSignalSpy shown(menu, &FMenu::showItemMenu);
            QSignalSpy sent(menu, &FMenu::sendString);
            QSignalSpy dbl(menu, &FMenu::dbClickChangeMenu);
            QVERIFY(hoverLogo());
            QTRY_COMPARE(flags(shown), QList<bool>{true});

            PressTimes presses(logo());
            QTRY_VERIFY(!sinceLastBurst.isValid()
                        || sinceLastBurst.elapsed() > 2 * QApplication::doubleClickInterval());
            QElapsedTimer clock;
            clock.start();
            QVERIFY(XDoTool::exec({"click", "--repeat", QString::number(clicks), "--delay", "40", "1"}));
            QTRY_COMPARE(presses.times.size(), clicks);
            sinceLastBurst.start();
            QTRY_VERIFY(clickTimerIdle());
            if (presses.times.last() - presses.times.first() >= 250 && attempt < 5) {
                qInfo("clicks %lu ms apart: again", presses.times.last() - presses.times.first());
                QCursor::setPos(away);
                QTRY_VERIFY(!logo()->underMouse());
                continue;
            }
            QTRY_COMPARE(flags(shown).mid(1), popOut);
            QVERIFY2(names.isEmpty() || clock.elapsed() >= 299, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(strings(sent), names);
            QCOMPARE(dbl.count(), doubleClicks);
            break;
        }
    }

    void rightClickAsksForTheMenuOnce()
    {
        QSignalSpy asked(menu, &FMenu::showRightMenu);
        QSignalSpy sent(menu, &FMenu::sendString);
        QVERIFY(hoverLogo());
        QSignalSpy shown(menu, &FMenu::showItemMenu);
        EventCounter released(logo(), QEvent::MouseButtonRelease);
        QVERIFY(XDoTool::click(3));
        QTRY_COMPARE(released.count(), 1);
        QCOMPARE(asked.count(), 1);
        QVERIFY(clickTimerIdle());
        QCOMPARE(sent.count(), 0);
        QCOMPARE(shown.count(), 0);
    }

    void escapeLeavesTheMenuOpen()
    {
        // The menu takes the keyboard from the program's own windows only.
        QWidget page;
        page.setGeometry(100, 100, 200, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        QTRY_VERIFY(page.isActiveWindow());
        QVERIFY(hoverLogo());
        QTRY_VERIFY(menu->isActiveWindow());
        EventCounter keys(qApp, QEvent::KeyRelease);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY(keys.count() > 0);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->result(), 0);
    }

    // The logo fills the window: a real drag of the logo moves the menu,
    // kept 18 pixels from the right edge and on the usable area, and its
    // release is no click.
    void draggingTheLogo_data()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("across") << QPoint(800, 600) << QPoint(781, 581);
        QTest::newRow("into the right edge")
            << QPoint(area.right() - 5, 500) << QPoint(area.right() + 1 - 40 - 18, 500);
        QTest::newRow("below the usable area")
            << QPoint(700, area.bottom() + 1) << QPoint(681, area.bottom() + 1 - 40);
        QTest::newRow("into the lower right corner")
            << QPoint(area.right() - 5, area.bottom() - 10)
            << QPoint(area.right() + 1 - 40 - 18, area.bottom() + 1 - 40);
    }

    void draggingTheLogo()
    {
        QFETCH(QPoint, to);
        QFETCH(QPoint, expected);
        QVERIFY(hoverLogo());
        QSignalSpy sent(menu, &FMenu::sendString);
        QSignalSpy dbl(menu, &FMenu::dbClickChangeMenu);
        const QPoint from = menu->mapToGlobal(QPoint(19, 19)); // where hoverLogo put the pointer
        QTRY_COMPARE(QCursor::pos(), from);
        const auto arg = [](int v) { return QString::number(v); };
        EventCounter released(logo(), QEvent::MouseButtonRelease);
        EventCounter moves(logo(), QEvent::MouseMove);
        QVERIFY(XDoTool::exec({"mousedown", "1"}));
        // In steps, each handled before the next, as a hand drags: the
        // logo stays under the pointer all the way.
        const QList<QPoint> path = {from + (to - from) / 3, from + (to - from) * 2 / 3,
                                    to - QPoint(2, 2), to};
        for (const QPoint &at : path) {
            const int before = moves.count();
            QVERIFY(XDoTool::exec({"mousemove", arg(at.x()), arg(at.y())}));
            QTRY_VERIFY(moves.count() > before);
        }
        QVERIFY(XDoTool::exec({"mouseup", "1"}));
        QTRY_COMPARE(released.count(), 1);
        QCOMPARE(menu->pos(), expected);
        QVERIFY(clickTimerIdle()); // a click would have started it
        QVERIFY(!logo()->isDown());
        QCOMPARE(sent.count(), 0);
        QCOMPARE(dbl.count(), 0);
    }

    // A left press on the window counts as a click on the logo; dragging
    // keeps the window 18 pixels from the right edge and on the usable area.
    void windowPressAndDrag_data()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("across") << QPoint(805, 605) << QPoint(800, 600);
        QTest::newRow("into the right edge")
            << QPoint(area.right() - 5, 500) << QPoint(area.right() + 1 - 40 - 18, 500);
        QTest::newRow("below the usable area")
            << QPoint(700, area.bottom() + 30) << QPoint(695, area.bottom() + 1 - 40);
        QTest::newRow("into the lower right corner")
            << QPoint(area.right() - 5, area.bottom() - 10)
            << QPoint(area.right() + 1 - 40 - 18, area.bottom() + 1 - 40);
    }

    void windowPressAndDrag()
    {
        QFETCH(QPoint, to);
        QFETCH(QPoint, expected);
        QSignalSpy shown(menu, &FMenu::showItemMenu);
        QSignalSpy sent(menu, &FMenu::sendString);
        const QPoint from = menu->mapToGlobal(QPoint(5, 5));
        sendToWindow(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(flags(shown), QList<bool>{true});
        sendToWindow(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(menu->pos(), expected);
        sendToWindow(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // Without the button held, moves leave the window where it is.
        sendToWindow(QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
        QCOMPARE(menu->pos(), expected);
        QTRY_COMPARE(strings(sent), QStringList{"mouseBtnOne"});
    }
};

QTEST_MAIN(TestFMenu)
#include "tst_fmenu.moc"
