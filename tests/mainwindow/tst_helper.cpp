/*
 * Drives helper's main window in the test's own process on a live X server. init builds, shows and
 * exposes a new Helper before each slot, and cleanup drops it after, so no state carries from one
 * case to the next. Input arrives in two ways: through Helper::doAction and the menu's signals, or
 * as real pointer and key events sent with xdotool. Results are then read from the pages' items
 * and undo stacks, or from screen pixels. answerNextBox polls the event loop for the next modal
 * message box, so a slot can call code that blocks in a box and still check what the box showed.
 */
#include <QtTest>

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QUndoStack>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "Helper.h"
#include "GraphicsSimpleTextItem.h"
#include "NotePaper.h"
#include "PageKit.h"
#include "PolygonTool.h"
#include "ShapeState.h"
#include "XMenu.h"
#include "myPenType.h"
#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "XDoTool.h"

using PageKit::shapeCount;
using PageKit::strokeOn;

namespace {

// Lets a grabbed screen pixel differ a little from the expected colour, by passing a margin of 2
// to Screen::near.
bool nearly(const QColor &a, const QColor &b)
{
    return Screen::near(a, b, 2);
}

// Answers the next modal message box with the button of the given text,
// after recording what the box looked like.
struct BoxAnswer
{
    // Window title and main text of the box, taken when the box was first found.
    QString title, text;
    // Text of every button the box offered, in the order box->buttons() returns them.
    QStringList buttons;
    // Whether the box became the active window within 5 seconds; it stays false if it never did.
    bool boxActive = false;
    // Helper's drawing state while the box was up, so a test can check which mode the box was
    // raised from.
    bool drawingWhileShown = false;
};

// Queues a zero-delay timer that runs once the event loop turns, usually inside the blocking call
// that raised the box. If no message box is up yet, the timer queues itself again, so polling goes
// on until one appears. `seen` and `w` are used from the timer, so they must still exist when the
// box shows.
void answerNextBox(const QString &buttonText, BoxAnswer *seen, const Helper *w)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // No message box yet: look again on the next pass of the event loop.
            answerNextBox(buttonText, seen, w);
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton *b : box->buttons())
            seen->buttons << b->text();
        seen->drawingWhileShown = w->isDrawing();
        // Waits up to 5 seconds for the box to become active. On timeout the macro records a
        // failure and returns from the lambda before any button is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow(), 5000);
        seen->boxActive = box->isActiveWindow();
        // A box of one button is answered with it.
        for (QAbstractButton *b : box->buttons()) {
            // A button is clicked when its text matches. When the box has only one button, the
            // second test holds whatever its text, so an empty buttonText still answers a
            // single-button box.
            if (b->text() == buttonText || box->buttons().size() == 1)
                b->click();
        }
    });
}

// The pointer moved over the page, and the page has seen the move.
bool movePointerOverPage(const Helper *w, const QPoint &to)
{
    // Counts the MouseMove events that reach the view's viewport while the filter is installed.
    int moves = 0;
    auto *viewport = w->view()->viewport();
    // Filter type local to this function: it passes every event on by returning false and only
    // counts the moves.
    struct Counter : QObject
    {
        int *moves;
        explicit Counter(int *m) : moves(m) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            *moves += (e->type() == QEvent::MouseMove) ? 1 : 0;
            return false;
        }
    } counter(&moves);
    viewport->installEventFilter(&counter);
    // First moves to the target, then 7,5 pixels further on. That way the pointer surely moves,
    // even if it already stood at `to`.
    const bool sent = XDoTool::exec({"mousemove", QString::number(to.x()), QString::number(to.y())})
                      && XDoTool::exec({"mousemove_relative", "--", "7", "5"});
    // Waits up to 10 seconds for the first counted move. If either xdotool call failed, the wait
    // is skipped and the result is false.
    const bool seen = sent && QTest::qWaitFor([&] { return moves >= 1; }, 10000);
    // The filter is removed before the function returns, because the counter lives on this stack
    // frame.
    viewport->removeEventFilter(&counter);
    return seen;
}

// Counts the paints of a widget while it lives.
struct PaintCounter : QObject
{
    // Installs itself on the widget at once. The destructor removes it again, so a scope around
    // the counter limits what is counted.
    explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Counts each Paint event and lets it through unchanged.
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;

private:
    // Not owned. The widget must outlive the counter, because the destructor calls through this
    // pointer.
    QWidget *m_widget;
};

// Every GraphicsSimpleTextItem on the page, at any depth, found by a dynamic_cast over each item
// of page->items().
QList<GraphicsSimpleTextItem *> textsOn(const DrawScene *page)
{
    QList<GraphicsSimpleTextItem *> texts;
    for (QGraphicsItem *item : page->items()) {
        if (auto *t = dynamic_cast<GraphicsSimpleTextItem *>(item))
            texts << t;
    }
    return texts;
}

} // namespace

class TestHelper : public QObject
{
    Q_OBJECT

private:
    // The window under test. Some slots reset it and build it again after showing another window
    // first.
    std::unique_ptr<Helper> w;

private slots:
    // Waits until the window is exposed, so that events sent by xdotool land on a window that is
    // mapped.
    void init()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    // Drops the window, so that the next slot starts from a new one.
    void cleanup()
    {
        w.reset();
    }

    // Defaults of a new window. The background alpha is 1, not 0: a page in drawing mode is not
    // fully transparent, while mouse mode sets alpha 0 (see mouseModeLetsClicksThrough).
    void startsInDrawingModeWithOnePage()
    {
        QVERIFY(w->isDrawing());
        QCOMPARE(w->pages().size(), 1);
        QCOMPARE(w->currentPage(), 0);
        QCOMPARE(w->view()->scene(), w->pages().first());
        QCOMPARE(w->tools()->currentShapeId(), 19);
        QCOMPARE(w->size(), QGuiApplication::primaryScreen()->size());
        DrawScene *page = w->pages().first();
        QCOMPARE(page->pen().color, QColor(Qt::red));
        QCOMPARE(page->pen().size, 5);
        QCOMPARE(page->backgroundBrush().color(), QColor(255, 255, 255, 1));
        QVERIFY(w->xMenu()->isVisible());
    }

    // Several names share one id: 19 for penPath, dashline and trajectory; 10 for roundrect and
    // rectangle; 6 for line and lighter. So penTypes also checks the pen's type string, because
    // the id alone cannot tell these names apart.
    void penTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("shapeId");
        const QList<QPair<QString, int>> table = {
            {"penPath", 19}, {"ellipse", 11}, {"line", 6}, {"arrowLine", 17}, {"lineArrow", 8},
            {"dashline", 19}, {"roundrect", 10}, {"rectangle", 10}, {"parallelogram", 25},
            {"lozenge", 24}, {"triangle", 21}, {"zjtriangle", 22}, {"trapezium", 26},
            {"lightning", 27}, {"pentagram", 28}, {"coordinate", 29}, {"txellipse", 12},
            {"numFlagBtn", 34}, {"cylinder", 30}, {"sphere", 31}, {"cone", 32}, {"cuboid", 33},
            {"polygon", 14}, {"text", 18}, {"track", 15}, {"trajectory", 19}, {"lighter", 6},
            {"circular", 20}};
        for (const auto &row : table)
            QTest::newRow(qPrintable(row.first)) << row.first << row.second;
    }

    void penTypes()
    {
        QFETCH(QString, name);
        QFETCH(int, shapeId);
        // The id is set to 0 first, so a row can only pass if its own name sets the id. Otherwise
        // the default 19 would let some rows match by chance.
        w->tools()->setCurrentShapeId(0);
        emit w->xMenu()->sendPenType(name);
        QCOMPARE(w->tools()->currentShapeId(), shapeId);
        QCOMPARE(w->pen().type, name);
        QCOMPARE(w->pages().first()->pen().type, name);
    }

    void stampsArePlacedAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("stamp") << QStringLiteral("likeBtn");
        QTest::newRow("picture path") << QStringLiteral(":/res/loadImage/flag.png");
    }

    // A stamp name or a picture path places one shape at once, with no stroke, as one undo step
    // that undoBtn takes back.
    void stampsArePlacedAtOnce()
    {
        QFETCH(QString, name);
        DrawScene *page = w->pages().first();
        emit w->xMenu()->sendPenType(name);
        QCOMPARE(shapeCount(page), 1);
        QCOMPARE(page->undoStack()->count(), 1);
        w->doAction(QStringLiteral("undoBtn"));
        QCOMPARE(shapeCount(page), 0);
    }

    // Each button name: the mode it leaves, the tool, the eraser flag and
    // the pages afterwards (starting from drawing mode on page 1 of 2).
    void buttonNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<int>("shapeId");
        QTest::addColumn<bool>("eraser");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("current");
        QTest::newRow("mouseBtnOne") << "mouseBtnOne" << false << 19 << false << 2 << 1;
        QTest::newRow("selectBtn") << "selectBtn" << true << 0 << false << 2 << 1;
        QTest::newRow("penBtn") << "penBtn" << true << 19 << false << 2 << 1;
        QTest::newRow("ruberBtn") << "ruberBtn" << true << 0 << true << 2 << 1;
        QTest::newRow("prevBtn") << "prevBtn" << true << 19 << false << 2 << 0;
        QTest::newRow("nextBtn") << "nextBtn" << true << 19 << false << 2 << 1;
        QTest::newRow("addSceneBtn") << "addSceneBtn" << true << 19 << false << 3 << 2;
        QTest::newRow("undoBtn") << "undoBtn" << true << 19 << false << 2 << 1;
        QTest::newRow("redoBtn") << "redoBtn" << true << 19 << false << 2 << 1;
        // An unknown name leaves every value as it was after penBtn.
        QTest::newRow("unknown name") << "noSuchBtn" << true << 19 << false << 2 << 1;
    }

    void buttonNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, drawing);
        QFETCH(int, shapeId);
        QFETCH(bool, eraser);
        QFETCH(int, pageCount);
        QFETCH(int, current);
        // Two pages, standing on the second (index 1), with the pen tool chosen: every row's
        // expected values start from this state. For nextBtn the index stays at 1, because there
        // is no third page.
        w->doAction(QStringLiteral("addSceneBtn"));
        w->doAction(QStringLiteral("penBtn"));
        w->doAction(name);
        QCOMPARE(w->isDrawing(), drawing);
        QCOMPARE(w->tools()->currentShapeId(), shapeId);
        QCOMPARE(w->tools()->isEraser(), eraser);
        QCOMPARE(w->pages().size(), pageCount);
        QCOMPARE(w->currentPage(), current);
        QCOMPARE(w->view()->scene(), w->currentScene());
    }

    // An unknown pen type keeps the current id and sets no image path on the page.
    void unknownPenTypeChangesNothing()
    {
        w->tools()->setCurrentShapeId(11);
        w->setPenType(QStringLiteral("noSuchPen"));
        QCOMPARE(w->tools()->currentShapeId(), 11);
        QVERIFY(w->pages().first()->imagePath().isEmpty());
    }

    void dashedLinesFollowThePenType()
    {
        DrawScene *page = w->pages().first();
        // Switching back and forth shows that each type both sets and clears the dashed flag, not
        // just sets it once.
        emit w->xMenu()->sendPenType(QStringLiteral("dashline"));
        QVERIFY(page->pen().dashed);
        emit w->xMenu()->sendPenType(QStringLiteral("penPath"));
        QVERIFY(!page->pen().dashed);
        emit w->xMenu()->sendPenType(QStringLiteral("dashline"));
        QVERIFY(page->pen().dashed);
    }

    void penTypeFlags()
    {
        DrawScene *page = w->pages().first();
        // The flag is set by hand first. Choosing lineArrow then keeps it on, and choosing line
        // turns it off.
        w->tools()->setLineArrow(true);
        emit w->xMenu()->sendPenType(QStringLiteral("lineArrow"));
        QVERIFY(w->tools()->isLineArrow());
        emit w->xMenu()->sendPenType(QStringLiteral("line"));
        QVERIFY(!w->tools()->isLineArrow());

        // Choosing numFlagBtn restarts the page's number count at 1 from any earlier value, here
        // 7.
        page->setNumFlagCount(7);
        emit w->xMenu()->sendPenType(QStringLiteral("numFlagBtn"));
        QCOMPARE(page->numFlagCount(), 1);

        // The circular type also sets a resource image path on the page.
        emit w->xMenu()->sendPenType(QStringLiteral("circular"));
        QCOMPARE(page->imagePath(), QStringLiteral(":/res/kvx/dsnz.png"));
    }

    void penColourAndSizeReachThePage()
    {
        emit w->xMenu()->sendPenColor(QColor(Qt::blue));
        emit w->xMenu()->sendPenSize(12);
        DrawScene *page = w->pages().first();
        QCOMPARE(page->pen().color, QColor(Qt::blue));
        QCOMPARE(page->pen().size, 12);
        // The menu's picker opens at the size chosen.
        QTest::mouseClick(w->xMenu()->findChild<QPushButton *>(QStringLiteral("penBtn")), Qt::LeftButton);
        myPenType *picker = w->xMenu()->penTypePicker();
        QVERIFY(picker);
        // The slider reads 12 only if the picker takes the size sent through sendPenSize, not its
        // own default.
        QCOMPARE(picker->findChild<QSlider *>()->value(), 12);
    }

    // The pen chosen on one page is the pen of every page turned to: a
    // stroke on the first page after choosing blue on the second is blue.
    void aPageTurnedToDrawsWithTheChosenPen_data()
    {
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("back");
        QTest::newRow("to the previous page and back") << "prevBtn" << "nextBtn";
        QTest::newRow("to the next page and back") << "nextBtn" << "prevBtn";
    }

    void aPageTurnedToDrawsWithTheChosenPen()
    {
        QFETCH(QString, away);
        QFETCH(QString, back);
        // Adds a page, moves to the page that `back` returns to, then turns away from it. So blue
        // and size 12 are chosen while the other page is shown.
        w->doAction(QStringLiteral("addSceneBtn"));
        w->doAction(back);
        DrawScene *page = w->currentScene();
        w->doAction(away);
        QVERIFY(w->currentScene() != page);
        emit w->xMenu()->sendPenColor(QColor(Qt::blue));
        emit w->xMenu()->sendPenSize(12);
        w->doAction(back);
        QCOMPARE(w->currentScene(), page);

        // A real stroke through the X server, so its colour is read off the screen at its middle
        // point, (600,500).
        QVERIFY(strokeOn(page, {500, 500}, {700, 500}));
        QTRY_VERIFY2(nearly(Screen::pixel(QPoint(600, 500)), QColor(Qt::blue)),
                     qPrintable(Screen::pixel(QPoint(600, 500)).name()));
        // 12 pixels wide: still blue 5 pixels off the middle of the stroke.
        QTRY_VERIFY(nearly(Screen::pixel(QPoint(600, 505)), QColor(Qt::blue)));
    }

    // prevBtn on the first page and nextBtn on the last page both leave the index unchanged.
    void pagesTurnWithinBounds()
    {
        w->doAction(QStringLiteral("prevBtn"));
        QCOMPARE(w->currentPage(), 0);
        w->doAction(QStringLiteral("addSceneBtn"));
        w->doAction(QStringLiteral("addSceneBtn"));
        QCOMPARE(w->pages().size(), 3);
        QCOMPARE(w->currentPage(), 2);
        QCOMPARE(w->view()->scene(), w->pages().at(2));
        w->doAction(QStringLiteral("nextBtn"));
        QCOMPARE(w->currentPage(), 2);
        w->doAction(QStringLiteral("prevBtn"));
        QCOMPARE(w->currentPage(), 1);
        QCOMPARE(w->view()->scene(), w->pages().at(1));
        auto *pageButton = w->xMenu()->findChild<QPushButton *>(QStringLiteral("currentSceneId"));
        QVERIFY(pageButton);
        // After the move back, the menu's page button shows the same number as currentPage(), 1.
        QCOMPARE(pageButton->text(), QStringLiteral("1"));
        // A new page gets the window's pen.
        QCOMPARE(w->pages().at(2)->pen().color, w->pen().color);
    }

    // Select and rubber both use id 0 and differ only in the eraser flag. penBtn clears the flag
    // and brings back id 19.
    void selectAndEraser()
    {
        w->doAction(QStringLiteral("selectBtn"));
        QCOMPARE(w->tools()->currentShapeId(), 0);
        QVERIFY(!w->tools()->isEraser());
        w->doAction(QStringLiteral("ruberBtn"));
        QCOMPARE(w->tools()->currentShapeId(), 0);
        QVERIFY(w->tools()->isEraser());
        w->doAction(QStringLiteral("penBtn"));
        QVERIFY(!w->tools()->isEraser());
        QCOMPARE(w->tools()->currentShapeId(), 19);
    }

    void mouseModeLetsClicksThrough()
    {
        // The desktop is shown first and the helper window after it. The desktop's press count
        // tells whether a click reached it through the window.
        w.reset();
        Desktop desktop;
        desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desktop));
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        // Drawing mode: a stroke lands on the page, the desktop gets nothing.
        const int before = shapeCount(w->pages().first());
        QVERIFY(strokeOn(w->pages().first(), {400, 400}, {500, 450}));
        QCOMPARE(shapeCount(w->pages().first()), before + 1);
        QCOMPARE(desktop.presses, 0);

        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(!w->isDrawing());
        // Mouse mode keeps the window on top, so the drawing and the menu stay above whatever gets
        // the clicks.
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        // The background is fully transparent in mouse mode, where drawing mode uses alpha 1.
        QCOMPARE(w->pages().first()->backgroundBrush().color().alpha(), 0);
        // Gives the mode change time to take effect before the click at (800,300), which must then
        // reach the desktop.
        QTest::qWait(100);
QVERIFY(XDoTool::exec({"mousemove", "800", "300", "click", "1"}));
        QTRY_COMPARE(desktop.presses, 1);

        // The menu stays clickable in mouse mode.
        QSignalSpy names(w->xMenu(), &XMenu::sendString);
        auto *select = w->xMenu()->findChild<QPushButton *>(QStringLiteral("selectBtn"));
        const QPoint centre = select->mapToGlobal(select->rect().center());
        QVERIFY(XDoTool::exec({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}));
        // The menu button sends its object name through sendString. That switches the window back
        // to drawing mode.
        QTRY_COMPARE(names.count(), 1);
        QCOMPARE(names.first().first().toString(), QStringLiteral("selectBtn"));
        QVERIFY(w->isDrawing());

        // Back in drawing mode the window takes the clicks again.
        QTest::qWait(100);
        QVERIFY(XDoTool::exec({"mousemove", "800", "300", "click", "1"}));
        // The check is that nothing arrives, so there is nothing to wait for: a fixed 200 ms pause
        // comes before it.
        QTest::qWait(200);
        QCOMPARE(desktop.presses, 1);
    }

    void desktopShowsWithoutCompositor()
    {
        w.reset();
        // The desktop's green colour at (700,200) is the reference that later checks compare
        // against.
        Desktop desktop;
        desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desktop));
        // The desktop is on the screen before the window takes its picture.
        QTRY_VERIFY(nearly(Screen::pixel(QPoint(700, 200)), QColor(0, 160, 0)));

        // The window shows itself as it is made; its first paint is awaited,
        // not the screen's old content.
        w = std::make_unique<Helper>();
        {
            // Paints are counted only inside this scope. update() asks for one more paint, so at
            // least one goes through the filter after it is installed.
            PaintCounter painted(w.get());
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            w->update();
            QTRY_VERIFY(painted.paints > 0);
        }

        // The transparent board shows the desktop below, not black.
        QTRY_VERIFY2(nearly(Screen::pixel(QPoint(700, 200)), QColor(0, 160, 0)), qPrintable(Screen::pixel(QPoint(700, 200)).name()));

        // A stroke with the default red pen from x 600 to 800 along y 600. Its middle, (700,600),
        // is checked in mouse mode below.
        QVERIFY(strokeOn(w->pages().first(), {600, 600}, {800, 600}));
        QCOMPARE(shapeCount(w->pages().first()), 1);

        // The desktop turns blue meanwhile, unseen below drawing mode's
        // picture of it: blue shows only where mouse mode lets the live
        // desktop through.
        {
            PaintCounter painted(&desktop);
            desktop.setColour(QColor(0, 0, 200));
            QTRY_VERIFY(painted.paints > 0);
        }
        // Still green: in drawing mode the page shows the picture it took, not the live desktop.
        QVERIFY(nearly(Screen::pixel(QPoint(700, 200)), QColor(0, 160, 0)));
        w->doAction(QStringLiteral("mouseBtnOne"));
        // Mouse mode: the live desktop around the drawing, the drawing itself on top.
        QTRY_VERIFY2(nearly(Screen::pixel(QPoint(700, 200)), QColor(0, 0, 200)), qPrintable(Screen::pixel(QPoint(700, 200)).name()));
        // The drawing stays above the live desktop: the red stroke still covers (700,600).
        QVERIFY2(nearly(Screen::pixel(QPoint(700, 600)), QColor(Qt::red)), qPrintable(Screen::pixel(QPoint(700, 600)).name()));
    }

    void wheelZoomsTheView()
    {
        QVERIFY(XDoTool::exec({"mousemove", "900", "500"}));
        QTest::qWait(50);
        QVERIFY(XDoTool::exec({"click", "5"})); // towards the user: zoom in
        // One wheel step scales by 1.1, and the opposite step multiplies by 0.9. So the pair gives
        // 1.1 × 0.9 = 0.99, not 1 again.
        QTRY_VERIFY2(qAbs(w->zoom() - 1.1) < 1e-9, qPrintable(QString::number(w->zoom())));
        QVERIFY(XDoTool::exec({"click", "4"}));
        QTRY_VERIFY2(qAbs(w->zoom() - 0.99) < 1e-9, qPrintable(QString::number(w->zoom())));

        // 200 steps of 1.1 would go far past 100. The view stops at the last scale not above 100,
        // so one more factor of 1.1 would pass it.
        for (int i = 0; i < 200; ++i)
            w->zoomIn();
        const qreal most = w->view()->transform().m11();
        QVERIFY(most <= 100.0);
        QVERIFY(most * 1.1 > 100.0);
        // The lower bound works the same way: the scale is at least 0.07, and one more factor of
        // 0.9 would fall below it.
        for (int i = 0; i < 400; ++i)
            w->zoomOut();
        const qreal least = w->view()->transform().m11();
        QVERIFY(least >= 0.07);
        QVERIFY(least * 0.9 < 0.07);
    }

    // The wheel over a selection scales it by 0.1 a turn about the middle
    // of its outline, which stays where it was: a cuboid paints its depth
    // beyond its outline box, so the middle of all it paints lies elsewhere.
    void wheelScalesTheSelectionAboutItsOutline()
    {
        DrawScene *page = w->currentScene();
        emit w->xMenu()->sendPenType(QStringLiteral("cuboid"));
        QVERIFY(strokeOn(page, {500, 500}, {600, 560}));
        // The page was empty, so the only top-level item of a user type is the cuboid just drawn.
        QGraphicsItem *cuboid = nullptr;
        for (QGraphicsItem *item : page->items()) {
            if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
                cuboid = item;
        }
        QVERIFY(cuboid);
        // The case only makes sense if the painted bounds and the outline frame have different
        // centres, so this is checked first.
        QVERIFY(cuboid->boundingRect().center() != shapeFrameRect(cuboid).center());
        w->doAction(QStringLiteral("selectBtn"));
        cuboid->setSelected(true);
        // Scene position of the outline's centre before any scaling. Each wheel step must leave it
        // in place, within 1e-6.
        const QPointF middle = cuboid->mapToScene(shapeFrameRect(cuboid).center());

        QVERIFY(XDoTool::exec({"mousemove", "900", "300"}));
        QVERIFY(XDoTool::exec({"click", "5"})); // towards the user: smaller
        QTRY_VERIFY2(qAbs(cuboid->scale() - 0.9) < 1e-9, qPrintable(QString::number(cuboid->scale())));
        QVERIFY(QLineF(cuboid->mapToScene(shapeFrameRect(cuboid).center()), middle).length() < 1e-6);
        // Two opposite steps from 0.9 give 0.9 + 0.1 + 0.1 = 1.1. So a selection's scale changes
        // by adding 0.1 per step, while the view's zoom multiplies.
        QVERIFY(XDoTool::exec({"click", "4", "click", "4"}));
        QTRY_VERIFY2(qAbs(cuboid->scale() - 1.1) < 1e-9, qPrintable(QString::number(cuboid->scale())));
        QVERIFY(QLineF(cuboid->mapToScene(shapeFrameRect(cuboid).center()), middle).length() < 1e-6);
        // The wheel acted on the selection only: the view's zoom stays at 1.
        QCOMPARE(w->zoom(), 1.0);
    }

    void clearEmptiesThePage()
    {
        DrawScene *page = w->pages().first();
        QVERIFY(strokeOn(page, {300, 300}, {400, 360}));
        QCOMPARE(shapeCount(page), 1);
        w->doAction(QStringLiteral("clearBtn"));
        // items() is empty: clearing removes every item, not only the top-level shapes.
        QVERIFY(page->items().isEmpty());
        // The page keeps working after a clear.
        emit w->xMenu()->sendPenType(QStringLiteral("penPath"));
        QVERIFY(strokeOn(page, {300, 500}, {400, 560}));
        QCOMPARE(shapeCount(page), 1);
    }

    void strokesAreUndoneAndRedone()
    {
        DrawScene *page = w->pages().first();
        QVERIFY(strokeOn(page, {300, 300}, {400, 360}));
        QCOMPARE(shapeCount(page), 1);
        QCOMPARE(page->undoStack()->count(), 1);
        w->doAction(QStringLiteral("undoBtn"));
        QCOMPARE(shapeCount(page), 0);
        w->doAction(QStringLiteral("redoBtn"));
        QCOMPARE(shapeCount(page), 1);
        // Undo and redo on an empty history do nothing.
        DrawScene *second = (w->doAction(QStringLiteral("addSceneBtn")), w->pages().last());
        w->doAction(QStringLiteral("undoBtn"));
        w->doAction(QStringLiteral("redoBtn"));
        QCOMPARE(shapeCount(second), 0);
        QCOMPARE(shapeCount(page), 1);
    }

    void clearIsOneUndoableStep()
    {
        DrawScene *page = w->pages().first();
        for (int y : {300, 400})
            QVERIFY(strokeOn(page, {300, y}, {400, y + 60}));
        QCOMPARE(shapeCount(page), 2);
        w->doAction(QStringLiteral("clearBtn"));
        QCOMPARE(shapeCount(page), 0);
        w->doAction(QStringLiteral("undoBtn"));
        QCOMPARE(shapeCount(page), 2);
        // The shapes brought back by undoing the clear can be selected again.
        for (QGraphicsItem *item : page->items()) {
            if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
                QVERIFY(item->flags() & QGraphicsItem::ItemIsSelectable);
        }
    }

    void clearAllPagesAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("pagesAfter");
        // Each row gives the text of the button to click. One answer leaves a single new page; the
        // other keeps all three pages.
        QTest::newRow("confirm") << QStringLiteral("确定") << 1;
        QTest::newRow("cancel") << QStringLiteral("取消") << 3;
    }

    void clearAllPagesAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(int, pagesAfter);
        w->doAction(QStringLiteral("addSceneBtn"));
        w->doAction(QStringLiteral("addSceneBtn"));
        QVERIFY(strokeOn(w->pages().at(2), {300, 300}, {400, 360}));
        QCOMPARE(shapeCount(w->pages().at(2)), 1);
        // deleteUnlock is emitted once, whichever answer is given.
        QSignalSpy unlock(w.get(), &Helper::deleteUnlock);
        BoxAnswer seen;
        answerNextBox(answer, &seen, w.get());
        // Blocks in the box until answerNextBox clicks a button; the checks below run after that.
        emit w->xMenu()->clearSceneList();
        QCOMPARE(seen.title, QStringLiteral("操作提示："));
        QVERIFY(seen.boxActive);
        QCOMPARE(w->pages().size(), pagesAfter);
        QCOMPARE(unlock.count(), 1);
        QCOMPARE(w->view()->scene(), w->pages().at(w->currentPage()));
        // After the clear, a new empty first page is shown, and it accepts strokes.
        if (pagesAfter == 1) {
            QCOMPARE(w->currentPage(), 0);
            QCOMPARE(shapeCount(w->pages().first()), 0);
            // The new first page works.
            QVERIFY(strokeOn(w->pages().first(), {300, 500}, {400, 560}));
            QCOMPARE(shapeCount(w->pages().first()), 1);
        }
    }

    void textThroughTheNotePaper()
    {
        DrawScene *page = w->pages().first();
        emit w->xMenu()->sendPenType(QStringLiteral("text"));
        QCOMPARE(w->tools()->currentShapeId(), 18);
        // With the text tool, a click at (500,400) opens the note paper at (445,320), which is 55
        // to the left and 80 above the click.
        QVERIFY(XDoTool::exec({"mousemove", "500", "400", "click", "1"}));
        NotePaper *paper = w->notePaper();
        QTRY_VERIFY(paper->isVisible());
        QCOMPARE(paper->pos(), QPoint(445, 320));
        QVERIFY(page->isTextInput());
        // Typing waits until the note paper is the active window, so that xdotool's keys go into
        // it.
        QTRY_VERIFY(paper->isActiveWindow());
        QVERIFY(XDoTool::type("Hello world", 20));
        QTRY_COMPARE(paper->toPlainText(), QStringLiteral("Hello world"));

        // A right click on the box commits the text.
        const QPoint corner = paper->mapToGlobal(QPoint(10, 10));
        QVERIFY(XDoTool::exec({"mousemove", QString::number(corner.x()), QString::number(corner.y()), "click", "3"}));
        QTRY_VERIFY(!paper->isVisible());
        QCOMPARE(shapeCount(page), 1);
        auto *text = dynamic_cast<GraphicsSimpleTextItem *>(page->selectedItems().value(0));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("Hello world"));
        // The committed text item sits at (495,370), 50 right of and 50 below the paper's corner
        // at (445,320).
        QCOMPARE(text->pos(), QPointF(495, 370));
        QCOMPARE(page->undoStack()->count(), 1);
        QVERIFY(!page->isTextInput());
        // Committing the text moves the tool to id 0.
        QCOMPARE(w->tools()->currentShapeId(), 0);

        // Editing replaces the text in one undoable step.
        const QPoint onText = w->view()->mapToGlobal(w->view()->mapFromScene(text->sceneBoundingRect().center()));
        // A double click with 80 ms between the clicks reopens the paper, holding the item's text.
        QVERIFY(XDoTool::exec({"mousemove", QString::number(onText.x()), QString::number(onText.y()), "click", "--repeat", "2", "--delay", "80", "1"}));
        QTRY_VERIFY(paper->isVisible());
        QTRY_COMPARE(paper->toPlainText(), QStringLiteral("Hello world"));
        QTRY_VERIFY(paper->isActiveWindow());
        QVERIFY(XDoTool::type("!", 20));
        QTRY_COMPARE(paper->toPlainText(), QStringLiteral("Hello world!"));
        // This time the text is finished by a direct call, not by a right click.
        paper->finishText();
        QTRY_VERIFY(!paper->isVisible());
        QCOMPARE(shapeCount(page), 1);
        QList<GraphicsSimpleTextItem *> texts;
        for (QGraphicsItem *item : page->items()) {
            if (auto *t = dynamic_cast<GraphicsSimpleTextItem *>(item))
                texts << t;
        }
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->text(), QStringLiteral("Hello world!"));
        QVERIFY(texts.first()->isVisible());
        QCOMPARE(texts.first()->pos(), QPointF(495, 370));
        // Two undo steps: the first commit and the edit. Undoing the edit brings back the old text
        // on the same single item, which stays visible.
        QCOMPARE(page->undoStack()->count(), 2);
        w->doAction(QStringLiteral("undoBtn"));
        QCOMPARE(shapeCount(page), 1);
        texts.clear();
        for (QGraphicsItem *item : page->items()) {
            if (auto *t = dynamic_cast<GraphicsSimpleTextItem *>(item))
                texts << t;
        }
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->text(), QStringLiteral("Hello world"));
        QVERIFY(texts.first()->isVisible());
    }

    // The note paper is up with text typed when the pages are cleared or a
    // document is opened: the text goes onto its own page first and is
    // never committed later to a page that is gone.
    void textEntryEndsBeforeThePagesGo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("textKept");
        QTest::newRow("clear all, cancelled") << "clear:取消" << true;
        QTest::newRow("clear all, confirmed") << "clear:确定" << false;
        QTest::newRow("document opened") << "open" << false;
    }

    void textEntryEndsBeforeThePagesGo()
    {
        QFETCH(QString, how);
        QFETCH(bool, textKept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lesson.lumo"));
        // For the open row, a document with one stroke is saved first, so there is a file to open.
        // The save's box is answered with an empty text, which clicks its only button.
        if (how == QLatin1String("open")) {
            QVERIFY(strokeOn(w->pages().first(), {300, 300}, {400, 360}));
            BoxAnswer saved;
            answerNextBox(QString(), &saved, w.get());
            QVERIFY(w->saveTo(path));
        }
        // A QPointer turns null if the page is deleted. That is how the test tells whether the
        // page survived.
        QPointer<DrawScene> page = w->currentScene();
        const int shapesBefore = shapeCount(page);
        emit w->xMenu()->sendPenType(QStringLiteral("text"));
        QVERIFY(XDoTool::exec({"mousemove", "500", "400", "click", "1"}));
        NotePaper *paper = w->notePaper();
        QTRY_VERIFY(paper->isVisible());
        QTRY_VERIFY(paper->isActiveWindow());
        QVERIFY(XDoTool::type("abc", 20));
        QTRY_COMPARE(paper->toPlainText(), QStringLiteral("abc"));

        if (how.startsWith(QLatin1String("clear:"))) {
            BoxAnswer seen;
            // mid(6) removes the "clear:" prefix, which is six characters long, and leaves the
            // text of the button to click.
            answerNextBox(how.mid(6), &seen, w.get());
            emit w->xMenu()->clearSceneList();
            QCOMPARE(seen.title, QStringLiteral("操作提示："));
        } else {
            QVERIFY(w->openFile(path));
        }
        // The clear or the open closes the paper itself, whatever answer was given.
        QVERIFY(!paper->isVisible());
        // The page survives only in the cancelled clear.
        QCOMPARE(page.isNull(), !textKept);
        if (textKept) {
            QCOMPARE(textsOn(page).size(), 1);
            QCOMPARE(textsOn(page).first()->text(), QStringLiteral("abc"));
            // One undo step: the text, committed before the pages could go.
            QCOMPARE(page->undoStack()->count(), 1);
            QVERIFY(!page->isTextInput());
        }

        // The pointer over the page and a late finish reach no freed page
        // and add nothing to the pages now shown.
        const int shapesNow = shapeCount(w->currentScene());
        QVERIFY(movePointerOverPage(w.get(), {900, 700}));
        paper->finishText();
        QCOMPARE(shapeCount(w->currentScene()), shapesNow);
        // In the kept case, the text is the one extra shape. For the open row, the document holds
        // the stroke drawn before typing, so both counts are 1. For the confirmed clear, both
        // counts are 0.
        QCOMPARE(shapesNow, textKept ? shapesBefore + 1 : shapesBefore);
        for (const DrawScene *p : qAsConst(w->pages()))
            QVERIFY(textsOn(p).size() == (textKept ? 1 : 0));
    }

    // A polygon is entered point by point; turning the page ends it and
    // records it, so the undo on that page takes back the polygon and
    // nothing else.
    void polygonIsRecordedWhenThePageTurns_data()
    {
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("back");
        QTest::newRow("new page") << "addSceneBtn" << "prevBtn";
        QTest::newRow("next page") << "nextBtn" << "prevBtn";
        QTest::newRow("previous page") << "prevBtn" << "nextBtn";
    }

    void polygonIsRecordedWhenThePageTurns()
    {
        QFETCH(QString, away);
        QFETCH(QString, back);
        // The polygon is drawn on a page that has a neighbour in the
        // direction of `away`.
        if (away != QLatin1String("addSceneBtn"))
            w->doAction(QStringLiteral("addSceneBtn"));
        if (away == QLatin1String("nextBtn"))
            w->doAction(QStringLiteral("prevBtn"));
        w->doAction(QStringLiteral("penBtn"));
        DrawScene *page = w->currentScene();
        // One stroke first: the undo entry that must be left after the undo below.
        QVERIFY(strokeOn(page, {300, 300}, {400, 360}));

        emit w->xMenu()->sendPenType(QStringLiteral("polygon"));
        QCOMPARE(w->tools()->currentShapeId(), 14);
        auto *tool = dynamic_cast<PolygonTool *>(w->tools()->findTool(14));
        QVERIFY(tool);
        for (const QPoint &p : {QPoint(600, 300), QPoint(900, 350), QPoint(750, 600)})
            QVERIFY(XDoTool::exec({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}));
        // After three clicks the tool reports 4 points. The polygon is still open: the undo stack
        // holds only the stroke.
        QTRY_COMPARE(tool->pointCount(), 4);
        QTRY_COMPARE(QGuiApplication::mouseButtons(), Qt::NoButton);
        QCOMPARE(page->undoStack()->count(), 1);

        // Turning the page ends the polygon. It adds a second undo entry, and the tool no longer
        // holds an item being drawn.
        w->doAction(away);
        QVERIFY(w->currentScene() != page);
        QCOMPARE(page->undoStack()->count(), 2);
        QVERIFY(!tool->drawItem());
        w->doAction(back);
        QCOMPARE(w->currentScene(), page);
        QCOMPARE(shapeCount(page), 2);

        w->doAction(QStringLiteral("undoBtn"));
        QCOMPARE(shapeCount(page), 1);
        QList<QGraphicsItem *> left;
        for (QGraphicsItem *item : page->items()) {
            if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
                left << item;
        }
        QCOMPARE(left.size(), 1);
        // The one item left must be the earlier stroke, checked by its item type.
        QCOMPARE(left.first()->type(), QGraphicsItem::UserType + 6);
    }

    void exitBoxComesAboveAndTakesTheKeyboard()
    {
        // The test starts in mouse mode, so drawingWhileShown shows the window went back to
        // drawing mode before raising the box.
        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(!w->isDrawing());
        BoxAnswer seen;
        answerNextBox(QStringLiteral("不退出"), &seen, w.get());
        w->doAction(QStringLiteral("closeBtn"));
        QCOMPARE(seen.title, QStringLiteral("退出lumo课堂助手"));
        QCOMPARE(seen.text, QStringLiteral("你确定要退出本软件吗？\n建议把软件隐藏到托盘（Alt+Enter）\n方便您随时使用本工具！"));
        QCOMPARE(seen.buttons.size(), 3);
        QVERIFY(seen.buttons.contains(QStringLiteral("隐藏到托盘")));
        QVERIFY(seen.buttons.contains(QStringLiteral("退出")));
        QVERIFY(seen.drawingWhileShown);
        QVERIFY(seen.boxActive);
        // The answer chosen keeps the program running and the window visible.
        QVERIFY(w->isVisible());
    }

    void exitBoxAnswersTheKeyboard()
    {
        // Return picks the default answer, typed as a real key once the box
        // holds the keyboard; only a box that never answers is closed, late.
        QTimer typist;
        typist.setInterval(50);
        // Polls every 50 ms. The key is typed only once the box is active, so it reaches the box
        // through the X server.
        connect(&typist, &QTimer::timeout, [&typist] {
            QWidget *box = QApplication::activeModalWidget();
            if (box && box->isActiveWindow()) {
                typist.stop();
                XDoTool::key("Return");
            }
        });
        typist.start();
        QTimer guard;
        guard.setSingleShot(true);
        // Closes any box still up after 60 seconds, so the slot cannot hang.
        connect(&guard, &QTimer::timeout, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        guard.start(60000);
        QSignalSpy hidden(w.get(), &Helper::updateTouchPanelHideMenu);
        w->doAction(QStringLiteral("closeBtn"));
        // The guard is still running: the Return answered the box before the guard fired.
        QVERIFY(guard.isActive());
        // The answer given by Return leads to updateTouchPanelHideMenu being emitted exactly once.
        QCOMPARE(hidden.count(), 1);
    }
};

// Runs every slot under a QApplication, which the widgets need.
QTEST_MAIN(TestHelper)
#include "tst_helper.moc"
