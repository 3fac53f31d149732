// What lies above the full-screen page, read on the X server and on the
// screen, without a window manager and under each window manager of the
// kit's table (the test's variant): the pen-type picker
// after a second click on the pen button and after another menu button,
// the edit bar's old place once it moved, and a sibling program started
// from the touch tool bar or the tool box, above the drawing while the
// teacher still draws, and still so once a shot is left with Escape.
#include <QtTest>

#include <QApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QUndoStack>

#include "BoxKit.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "Helper.h"
#include "ItemEditing.h"
#include "MenuKit.h"
#include "PageKit.h"
#include "RightMenu.h"
#include "Setting.h"
#include "ProcessTools.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XMenu.h"
#include "itemEditTool.h"
#include "myPenType.h"
#include "touchPanel.h"
#include "ScreenPixels.h"
#include "ShotKit.h"
#include "XDoTool.h"
#include "XWindows.h"

#include <QX11Info>

#include "XlibHeaders.h"

#include <csignal>
#include <memory>

using namespace MenuKit;
using PageKit::shapeCount;

namespace {

constexpr int kEllipseType = QGraphicsItem::UserType + 2;

using XDoTool::drag;

// The top-level window on the root that holds a window of that title.
quint32 windowTitled(const QString &title)
{
    return XDoTool::window(title);
}

} // namespace

class StackingTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;

    DrawScene *page() const { return w->currentScene(); }
    XMenu *bar() const { return w->xMenu(); }
    QPushButton *barButton(const char *name) const { return bar()->findChild<QPushButton *>(QLatin1String(name)); }

    // A white board, which shows the same with a compositor and without.
    void whiteBoard()
    {
        w->doAction(QStringLiteral("penBtn"));
        page()->setSceneColor(Qt::white);
        page()->setBackgroundBrush(Qt::white);
        page()->update();
    }

    // The window comes (back) above the page, seen once on the X server.
    // kwin_x11 raises the page's frame once for each change of the windows
    // it manages (a sibling program's windows going one by one), each time
    // over the windows kept above the page until helper puts them back: a
    // second look, as QTRY_VERIFY takes after its first success, may fall
    // in such a moment and be taken for a wait that ran out.
    bool comesAbove(const QWidget *window) const
    {
        return QTest::qWaitFor([&] { return above(window, w.get()); }, 10000);
    }

    // What the page alone paints there, as the screen must show it without
    // a compositor: the window's premultiplied pixels, alpha unseen.
    QImage pagePicture(const QRect &area) const
    {
        const QImage painted = w->grab(QRect(w->mapFromGlobal(area.topLeft()), area.size()))
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return QImage(painted.constBits(), painted.width(), painted.height(), painted.bytesPerLine(),
                      QImage::Format_RGB32)
            .copy();
    }

private slots:
    void initTestCase()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(bar()->isVisible() && mapped(bar()));
        whiteBoard();
    }

    void cleanupTestCase()
    {
        w.reset();
        for (const QString &program : {QStringLiteral("kvdm"), QStringLiteral("kvshot")}) {
            for (const pid_t pid : ProcessTools::findProcesses(program))
                ::kill(pid, SIGKILL);
        }
    }

    // The page covers the whole screen, a window manager's panel and all:
    // the screen's corners show the white board.
    void pageCoversTheScreen()
    {
        whiteBoard();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTRY_VERIFY2(XWindows::geometry(xid(w.get())) == screen,
                     qPrintable(RootStacking::read().text()));
        // Its corners, where panels and their buttons lie; helper's bar
        // lies between them.
        const QSize corner(300, 40);
        const QRect barArea = onServer(bar());
        for (const QPoint &at : {screen.topLeft(), QPoint(screen.right() - corner.width() + 1, screen.top()),
                                 QPoint(screen.left(), screen.bottom() - corner.height() + 1),
                                 screen.bottomRight() - QPoint(corner.width(), corner.height()) + QPoint(1, 1)}) {
            const QRect area(at, corner);
            QVERIFY(!area.intersects(barArea));
            QTRY_VERIFY2(count(grab(area), Qt::white, 8) == area.width() * area.height(),
                         qPrintable(RootStacking::read().text()));
        }
    }

    // A second click on the pen button leaves the picker above the page and
    // working: the ellipse chosen in it is what the page then draws. Another
    // menu button leaves no picker mapped under the page.
    void pickerStaysUsableAboveThePage()
    {
        whiteBoard();
        QPushButton *pen = barButton("penBtn");
        // A window manager raises the page as it hands it the keyboard; the
        // bar goes back above it.
        QVERIFY2(comesAbove(bar()), qPrintable(RootStacking::read().text()));
        QVERIFY(clickShown(pen));
        QTRY_VERIFY(bar()->penTypePicker() && mapped(bar()->penTypePicker()));
        QPointer<myPenType> picker = bar()->penTypePicker();
        QVERIFY(clickShown(pen));
        // The second click's mode switch ran.
        QTRY_VERIFY(w->isDrawing());
        QVERIFY(picker);
        QVERIFY2(comesAbove(picker), qPrintable(RootStacking::read().text()));

        QPushButton *ellipse = picker->findChild<QPushButton *>(QStringLiteral("ellipse"));
        QVERIFY(XDoTool::moveTo(centreOf(ellipse) + QPoint(0, 3)));
        QVERIFY(clickShown(ellipse));
        QTRY_COMPARE(w->pen().type, QStringLiteral("ellipse"));
        // Away from the picker, which asks to close.
        const int before = shapeCount(page());
        QVERIFY(drag(QPoint(400, 300), QPoint(560, 420)));
        QTRY_COMPARE(shapeCount(page()), before + 1);
        int ellipses = 0;
        for (QGraphicsItem *item : page()->items())
            ellipses += item->type() == kEllipseType ? 1 : 0;
        QCOMPARE(ellipses, 1);

        // Open again, then another button of the bar: the picker stays open
        // above the page and takes the next click.
        QVERIFY2(comesAbove(bar()), qPrintable(RootStacking::read().text()));
        QVERIFY(clickShown(pen));
        QTRY_VERIFY2(bar()->penTypePicker() && mapped(bar()->penTypePicker()), qPrintable(RootStacking::read().text()));
        picker = bar()->penTypePicker();
        QVERIFY(clickShown(barButton("undoBtn")));
        QTRY_COMPARE(shapeCount(page()), before);
        QVERIFY(picker && mapped(picker));
        QVERIFY2(comesAbove(picker), qPrintable(RootStacking::read().text()));
        QVERIFY(clickShown(picker->findChild<QPushButton *>(QStringLiteral("rect"))));
        QTRY_COMPARE(w->pen().type, QStringLiteral("rectangle"));

        // Closed by leaving it over the page: the page shows where it was.
        // The picker's edge lay over the bar, which shows there again.
        const QRect last = onServer(picker);
        const QRect barArea = onServer(bar());
        QRect freed = last;
        if (barArea.top() > last.top())
            freed.setBottom(qMin(last.bottom(), barArea.top() - 1));
        else
            freed.setTop(qMax(last.top(), barArea.bottom() + 1));
        QVERIFY(XDoTool::moveTo(QPoint(last.center().x(), last.top() - 60)));
        QTRY_VERIFY(!picker);
        QTRY_COMPARE(Screen::differing(grab(freed), pagePicture(freed), 40), 0);
    }

    // The edit bar moved to another selection leaves the page showing where
    // it stood, with a compositor or without.
    void editBarLeavesNoPictureBehind_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::newRow("white board") << false;
        QTest::newRow("transparent board") << true;
    }

    void editBarLeavesNoPictureBehind()
    {
        QFETCH(bool, transparent);
        whiteBoard();
        if (transparent) {
            page()->setSceneColor(QColor(255, 255, 255, 1));
            page()->setBackgroundBrush(page()->sceneColor());
        }
        PenState pen = w->pen();
        pen.type = QStringLiteral("rectangle");
        pen.color = Qt::blue;
        pen.size = 6;
        pen.hollow = true;
        w->setPen(pen);
        w->doAction(QStringLiteral("penBtn"));
        // Apart from the shapes the other row left.
        const QPoint shift = transparent ? QPoint(350, 60) : QPoint();
        const QRect first = QRect(300, 200, 160, 120).translated(shift);
        const QRect second = QRect(1100, 600, 160, 120).translated(shift);
        for (const QRect &box : {first, second}) {
            const int n = shapeCount(page());
            QVERIFY(drag(box.topLeft(), box.bottomRight()));
            QTRY_COMPARE(shapeCount(page()), n + 1);
        }
        w->doAction(QStringLiteral("selectBtn"));
        itemEditTool *editBar = w->itemEditing()->editBar();
        const auto selectAt = [this, editBar](const QRect &box) {
            const QPoint edge(box.left(), box.center().y());
            if (!clickAt(edge))
                return false;
            return QTest::qWaitFor([&] {
                const QList<QGraphicsItem *> chosen = page()->selectedItems();
                return chosen.size() == 1 && chosen.first()->sceneBoundingRect().contains(edge)
                    && editBar->isVisible() && mapped(editBar) && onServer(editBar) == editBar->geometry();
            }, 10000);
        };
        QVERIFY(selectAt(first));
        QVERIFY(comesAbove(editBar));
        const QRect old = onServer(editBar);
        QVERIFY(selectAt(second));
        QVERIFY(!onServer(editBar).intersects(old));
        QTRY_COMPARE(Screen::differing(grab(old), pagePicture(old), 40), 0);
        // The shape dragged away takes its bar along. The drag starts off
        // the point just clicked, lest its press make a double click.
        const QRect before = onServer(editBar);
        const QPoint grip(second.left(), second.center().y() + 20);
        QVERIFY(drag(grip, grip + QPoint(-500, -320)));
        QTRY_VERIFY(editBar->isVisible() && mapped(editBar) && onServer(editBar) == editBar->geometry()
                    && !onServer(editBar).intersects(before));
        QTRY_COMPARE(Screen::differing(grab(before), pagePicture(before), 40), 0);
    }

    // The roll call started from the touch tool bar shows above the drawing
    // with its own pixels; the menus stay above the page and the teacher
    // still draws on it. Once it ends, the page is back above the rest.
    void siblingShowsAboveThePage()
    {
        // Right click on the bar's mouse button, then the menu's entry.
        const QMenu *menu = w->rightMenu()->menu();
        QVERIFY(clickShown(barButton("mouseBtn"), 3));
        QTRY_VERIFY(mapped(menu));
        QVERIFY(choose(menu, QStringLiteral("touchPanel")));
        QTRY_VERIFY(w->touchBar());
        touchPanel *panel = w->touchBar();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // A dark-green board, which no part of the roll call shows.
        w->doAction(QStringLiteral("penBtn"));
        const QColor board(0x36, 0x8D, 0x78);
        page()->setSceneColor(board);
        page()->setBackgroundBrush(board);
        page()->update();
        QVERIFY(clickShown(panel->findChild<QPushButton *>(QStringLiteral("randCallBtn"))));
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("lumo随机点名")) != 0, 20000);
        const quint32 rollCall = windowTitled(QStringLiteral("lumo随机点名"));
        QTRY_VERIFY2(RootStacking::read().isAbove(rollCall, xid(w.get())), qPrintable(RootStacking::read().text()));
        QVERIFY(w->isDrawing());
        const QRect area = XWindows::geometry(rollCall).adjusted(4, 4, -4, -4);
        QVERIFY(area.width() > 100 && area.height() > 60);
        // Its own pixels, not the board's.
        QTRY_VERIFY(count(grab(area), board, 12) < area.width() * area.height() / 10);
        QVERIFY2(comesAbove(bar()), qPrintable(RootStacking::read().text()));
        QVERIFY2(comesAbove(panel), qPrintable(RootStacking::read().text()));

        // The page still takes the pen, beside the roll call.
        w->setPenType(QStringLiteral("penPath"));
        const int n = shapeCount(page());
        QVERIFY(drag(QPoint(100, 100), QPoint(300, 200)));
        QTRY_COMPARE(shapeCount(page()), n + 1);
        // A window manager that raises the page on the press (fluxbox) puts
        // the roll call back above it a moment later.
        QVERIFY2(QTest::qWaitFor([&] { return RootStacking::read().isAbove(rollCall, xid(w.get())); }, 10000),
                 qPrintable(RootStacking::read().text()));

        // Ended, it leaves the page above everything but its menus again.
        ProcessTools::terminate(QStringLiteral("kvdm"));
        QTRY_VERIFY(windowTitled(QStringLiteral("lumo随机点名")) == 0);
        QVERIFY2(comesAbove(bar()), qPrintable(RootStacking::read().text()));
        QVERIFY2(comesAbove(panel), qPrintable(RootStacking::read().text()));
    }

    // A shot left with Escape while the roll call is open and another
    // program's window lies under the page with a stroke over it: the roll
    // call and the bar come back above the page, and the page, with the
    // stroke, still lies over the other program.
    void shotLeftWithSiblingOpen()
    {
        touchPanel *panel = w->touchBar();
        QVERIFY(panel && panel->isVisible());
        QProcess other;
        const auto ended = qScopeGuard([&other] {
            ProcessTools::terminate(QStringLiteral("kvdm"));
            ShotKit::endProgram();
            other.kill();
            other.waitForFinished(5000);
        });
        const QColor red(0xc0, 0x20, 0x20);
        other.start(QStringLiteral("xterm"), {"-T", "other", "-bg", red.name(), "-geometry", "60x10+40+40", "-e",
                                               "sleep", "600"});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("other")) != 0, 15000);
        const quint32 xterm = windowTitled(QStringLiteral("other"));
        // Lowered as its program would ask: a window manager restacks its frame.
        XLowerWindow(QX11Info::display(), xterm);
        XFlush(QX11Info::display());
        QTRY_VERIFY2(RootStacking::read().isAbove(xid(w.get()), xterm), qPrintable(RootStacking::read().text()));
        whiteBoard();
        QVERIFY(clickShown(panel->findChild<QPushButton *>(QStringLiteral("randCallBtn"))));
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("lumo随机点名")) != 0, 20000);
        const quint32 rollCall = windowTitled(QStringLiteral("lumo随机点名"));
        QTRY_VERIFY2(RootStacking::read().isAbove(rollCall, xid(w.get())), qPrintable(RootStacking::read().text()));
        QVERIFY(w->isDrawing());
        w->setPenType(QStringLiteral("penPath"));
        const QRect otherArea = XWindows::geometry(xterm);
        const int n = shapeCount(page());
        QVERIFY(XDoTool::drag(otherArea.topLeft() + QPoint(20, 30), otherArea.bottomRight() - QPoint(20, 30)));
        QTRY_COMPARE(shapeCount(page()), n + 1);
        const QColor ink = w->pen().color;
        QTRY_VERIFY(count(grab(otherArea), ink, 12) > 100);

        QVERIFY(XDoTool::key("alt+x"));
        qint64 shot = 0;
        QTRY_VERIFY_WITH_TIMEOUT((shot = ProcessTools::findProcesses(QStringLiteral("kvshot")).value(0)) != 0
                                     && XDoTool::fullScreenWindow(shot) != 0,
                                 20000);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(XDoTool::fullScreenWindow(shot) == 0, 10000);

        QVERIFY2(comesAbove(bar()), qPrintable(RootStacking::read().text()));
        QTRY_VERIFY2(RootStacking::read().isAbove(rollCall, xid(w.get())), qPrintable(RootStacking::read().text()));
        QTRY_VERIFY2(RootStacking::read().isAbove(xid(w.get()), xterm), qPrintable(RootStacking::read().text()));
        // On the screen: the stroke over the other program, not its red.
        int strokeInk = 0;
        QTRY_VERIFY2((strokeInk = count(grab(otherArea), ink, 12)) > 100, qPrintable(RootStacking::read().text()));

        // The shot left helper in mouse mode: the teacher clicks into the
        // other program, in a corner away from the strokes. A window manager
        // raises it and hands it the keyboard; the page stays above it (some
        // window managers keep a full-screen window above others only while
        // it has the keyboard), and the whole stroke shows over it.
        QVERIFY(!w->isDrawing());
        QVERIFY(XDoTool::clickAt(QPoint(otherArea.left() + 12, otherArea.bottom() - 8)));
        // It keeps the keyboard: the roll call, kept above other windows,
        // asks for nothing while nothing covers it (xfwm4 takes a request to
        // raise a window for one to activate it).
        if (WindowManager::isWindowManager(TestVariant::name()))
            QTRY_VERIFY_WITH_TIMEOUT(XWindows::active() == xterm, 10000);
        QTRY_VERIFY2(RootStacking::read().isAbove(xid(w.get()), xterm), qPrintable(RootStacking::read().text()));
        QTRY_VERIFY2(count(grab(otherArea), ink, 12) >= strokeInk * 9 / 10,
                     qPrintable(QStringLiteral("%1 of the stroke's %2 pixels show over the other program\n%3")
                                    .arg(count(grab(otherArea), ink, 12))
                                    .arg(strokeInk)
                                    .arg(RootStacking::read().text())));
    }

    // The tool box's roll call: the window goes to mouse mode and the roll
    // call shows above the drawings, not the page's picture.
    void toolBoxProgramShowsAboveThePage()
    {
        QVERIFY(clickShown(barButton("settingBtn")));
        QTRY_VERIFY(w->settingCentre() && w->settingCentre()->isVisible());
        Setting *centre = w->settingCentre();
        centre->setCurrentTab(3);
        QPushButton *rollCall = centre->findChild<QPushButton *>(QStringLiteral("kvdmBtn"));
        QVERIFY(QTest::qWaitForWindowExposed(rollCall));
        QTRY_VERIFY(mapped(centre) && XWindows::geometry(xid(centre)).contains(centreOf(rollCall)));
        QVERIFY(clickShown(rollCall));
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("lumo随机点名")) != 0, 20000);
        QTRY_VERIFY(!w->settingCentre());
        QVERIFY(!w->isDrawing());
        const quint32 window = windowTitled(QStringLiteral("lumo随机点名"));
        QTRY_VERIFY2(RootStacking::read().isAbove(window, xid(w.get())), qPrintable(RootStacking::read().text()));
        const QRect area = XWindows::geometry(window).adjusted(4, 4, -4, -4);
        QTRY_VERIFY(Screen::differing(grab(area), pagePicture(area), 40) > area.width() * area.height() / 2);
        QVERIFY2(comesAbove(bar()), qPrintable(RootStacking::read().text()));
        ProcessTools::terminate(QStringLiteral("kvdm"));
        QTRY_VERIFY(windowTitled(QStringLiteral("lumo随机点名")) == 0);
        QVERIFY2(comesAbove(bar()), qPrintable(RootStacking::read().text()));
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runUnderVariant<StackingTest>(argc, argv);
}

#include "tst_stacking.moc"
