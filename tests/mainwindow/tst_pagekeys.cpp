// The single keys pressed on the page, sent by the X server to the window
// that has the keyboard: pen colours, sizes and types, turning the view or
// the selection, deleting and nudging the selection, and turning pages.
// Each key's result is read from the screen: the next stroke's colour and
// width, and the shapes shown where the page holds them.
#include <QtTest>

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QUndoStack>

#include "DesktopSession.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "Helper.h"
#include "ItemEditing.h"
#include "MenuKit.h"
#include "NotePaper.h"
#include "PageKit.h"
#include "ShapeState.h"
#include "XMenu.h"
#include "itemEditTool.h"
#include "XDoTool.h"

#include <memory>

using namespace MenuKit;
using PageKit::shapeCount;
using PageKit::strokeOn;

namespace {

// The keys and the screen go through the X server of a machine that may be
// busy with other tests.
constexpr int kWait = 30000;

const QRect box(300, 200, 240, 160);
// Where strokes are drawn to show the pen: away from the box.
const QPoint strokeFrom(300, 600);
const QPoint strokeTo(700, 600);

struct Expected
{
    QColor colour;      // the pen's colour after the key (invalid: as before)
    int size = 0;       // the pen's size after the key (0: as before)
    QString type;       // the pen type after the key (empty: as before)
    QPointF moved;      // how far the shape moved
    double turned = 0;  // the shape's rotation
    double viewTurned = 0;
    bool removed = false;
    int page = 0;       // the page shown
    int undoSteps = 0;  // steps the key put on the page's history
};

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestPageKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;
    // The desktop shows through the page, as on the teacher's screen.
    CompositingManager compositor;
    Desktop desktop{Qt::white};

    DrawScene *page() const { return w->currentScene(); }

    QPoint toGlobal(const QPointF &scenePoint) const
    {
        return w->view()->viewport()->mapToGlobal(w->view()->mapFromScene(scenePoint));
    }

    QPointF toScene(const QPoint &global) const
    {
        return w->view()->mapToScene(w->view()->viewport()->mapFromGlobal(global));
    }

    // Whether a shape of the page shown covers the scene point.
    bool covered(const QPointF &at) const
    {
        for (const QGraphicsItem *item : page()->items()) {
            if (!item->parentItem() && isShape(item) && item->isVisible()
                && item->contains(item->mapFromScene(at)))
                return true;
        }
        return false;
    }

    // The screen shows red exactly where the page has its shapes, sampled
    // over the area away from their edges, their handles and the mark in
    // their middle.
    bool screenShowsThePage(const QRect &area, QString *why) const
    {
        const QImage shot = grab(area);
        const QPoint middle = toGlobal(shapeCentre());
        for (int y = 0; y < area.height(); y += 7) {
            for (int x = 0; x < area.width(); x += 7) {
                const QPoint at = area.topLeft() + QPoint(x, y);
                if ((at - middle).manhattanLength() < 14)
                    continue;
                const bool in = covered(toScene(at));
                bool edge = false;
                for (const QPoint &d : {QPoint(8, 0), QPoint(-8, 0), QPoint(0, 8), QPoint(0, -8)})
                    edge = edge || covered(toScene(at + d)) != in;
                if (edge)
                    continue;
                const QColor shown = shot.pixelColor(x, y);
                if (near(shown, Qt::red, 40) != in) {
                    // What the page paints there now tells a stale screen
                    // from a page that still holds the shape.
                    QWidget *viewport = w->view()->viewport();
                    const QColor painted = viewport->grab().toImage().pixelColor(viewport->mapFromGlobal(at));
                    *why = QStringLiteral("%1,%2 shows %3, the page paints %4")
                               .arg(at.x())
                               .arg(at.y())
                               .arg(shown.name(), painted.name(QColor::HexArgb));
                    return false;
                }
            }
        }
        return true;
    }

    // Waits until the screen shows the page as it is now. A busy compositor
    // shows the page's states late but in order, and two of them may look
    // alike to this check (a box not yet shown, a box removed), so each
    // state is waited for before the next change is made: then no earlier
    // state passes for the one expected.
    bool screenCaughtUp(const QRect &area, QString *why) const
    {
        return QTest::qWaitFor([&] { return screenShowsThePage(area, why); }, kWait);
    }

    QPointF shapeCentre() const
    {
        for (const QGraphicsItem *item : page()->items()) {
            if (!item->parentItem() && isShape(item))
                return item->sceneBoundingRect().center();
        }
        return QPointF(box.center());
    }

    // Where a scene area shows on the screen, with the view turned or not.
    QRect onScreen(const QRectF &sceneRect) const
    {
        const QGraphicsView *view = w->view();
        return view->mapFromScene(sceneRect).boundingRect().translated(view->viewport()->mapToGlobal(QPoint()));
    }

    // A filled red box drawn with the rectangle pen, the pen then back to
    // a red pen path of size 5.
    QGraphicsItem *drawBox()
    {
        PenState pen = w->pen();
        pen.type = QStringLiteral("rectangle");
        pen.color = Qt::red;
        pen.alpha = 255;
        pen.hollow = false;
        w->setPen(pen);
        w->doAction(QStringLiteral("penBtn"));
        if (!strokeOn(page(), box.topLeft(), box.bottomRight()))
            return nullptr;
        QGraphicsItem *shape = nullptr;
        for (QGraphicsItem *item : page()->items()) {
            if (!item->parentItem() && isShape(item))
                shape = item;
        }
        return shape;
    }

    void resetPen(int size)
    {
        PenState pen;
        pen.size = size;
        w->setPen(pen);
        w->doAction(QStringLiteral("penBtn"));
    }

    // The page's view has the keyboard of the X server.
    bool pageHasTheKeyboard()
    {
        if (!w->isActiveWindow())
            w->activateWindow();
        return QTest::qWaitFor([this] { return w->isActiveWindow() && w->view()->hasFocus(); }, kWait);
    }

    // How wide the stroke of that colour shows across its middle, over the
    // white desktop: the coverage of each pixel summed (smoothed edges
    // count in part), and the colour of its most covered pixel.
    double strokeWidth(const QColor &wanted, QColor *core) const
    {
        const QPoint middle = (strokeFrom + strokeTo) / 2;
        const QImage column = grab(QRect(middle.x(), middle.y() - 50, 1, 101));
        const int channels[3][2] = {{255 - wanted.red(), 0}, {255 - wanted.green(), 1}, {255 - wanted.blue(), 2}};
        int channel = 0;
        for (int c = 1; c < 3; ++c) {
            if (channels[c][0] > channels[channel][0])
                channel = c;
        }
        const auto value = [channel](const QColor &c) {
            return channel == 0 ? c.red() : (channel == 1 ? c.green() : c.blue());
        };
        const double span = 255 - value(wanted);
        double width = 0, most = -1;
        for (int y = 0; y < column.height(); ++y) {
            const double covered = qBound(0.0, (255 - value(column.pixelColor(0, y))) / span, 1.0);
            width += covered;
            if (covered > most) {
                most = covered;
                *core = column.pixelColor(0, y);
            }
        }
        return width;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(compositor.start());
        QVERIFY(desktop.showOnScreen());
    }

    void init()
    {
        QVERIFY(XDoTool::moveTo(QPoint(1000, 900)));
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        w.reset();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("startSize");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("pages");
        QTest::addColumn<Expected>("expected");

        const auto colour = [](const char *key, const QColor &c) {
            Expected e;
            e.colour = c;
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(key, c.name())))
                << QString::fromLatin1(key) << 5 << false << 1 << e;
        };
        colour("0", QColor("Pink"));
        colour("1", Qt::red);
        colour("2", QColor(0xaa, 0x00, 0xff));
        colour("3", QColor("green"));
        colour("4", Qt::blue);
        colour("5", Qt::yellow);
        colour("6", QColor("Purple"));
        colour("7", QColor("darkCyan"));
        colour("8", QColor(0xff, 0xaa, 0x00));
        colour("9", Qt::black);

        const auto size = [](const char *name, const char *key, int from, int to) {
            Expected e;
            e.size = to;
            QTest::newRow(name) << QString::fromLatin1(key) << from << false << 1 << e;
        };
        size("plus", "plus", 9, 10);
        size("equal without shift", "equal", 9, 10);
        size("plus at 70 stays", "plus", 70, 70);
        size("minus", "minus", 12, 11);
        size("underscore", "underscore", 12, 11);
        size("minus at 1 stays", "minus", 1, 1);

        const auto type = [](const char *key, const char *name) {
            Expected e;
            e.type = QString::fromLatin1(name);
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(key, name)))
                << QString::fromLatin1(key) << 5 << false << 1 << e;
        };
        type("period", "arrowLine");
        type("a", "lineArrow");
        type("b", "lighter");
        type("c", "coordinate");
        type("d", "polygon");
        type("g", "trajectory");
        type("j", "roundrect");
        type("l", "lozenge");
        type("p", "parallelogram");
        type("q", "penPath");
        type("s", "triangle");
        type("t", "text");
        type("w", "pentagram");
        type("x", "dashline");
        type("y", "ellipse");
        type("z", "line");
        QTest::newRow("k changes nothing") << "k" << 5 << true << 1 << Expected();

        const auto onBox = [](const char *name, const char *key, bool selected, const Expected &e, int pages = 1) {
            QTest::newRow(name) << QString::fromLatin1(key) << 5 << selected << pages << e;
        };
        Expected e;
        e.viewTurned = -90;
        onBox("space turns the view back a quarter", "space", false, e);
        e.viewTurned = 90;
        onBox("Return turns the view a quarter", "Return", false, e);
        e = Expected();
        e.turned = -2;
        e.undoSteps = 1;
        onBox("space turns the selection back", "space", true, e);
        e.turned = 2;
        onBox("Return turns the selection", "Return", true, e);
        e = Expected();
        e.removed = true;
        e.undoSteps = 1;
        onBox("Delete removes the selection", "Delete", true, e);
        onBox("Delete without a selection", "Delete", false, Expected());
        e = Expected();
        e.undoSteps = 1;
        e.moved = QPointF(-5, 0);
        onBox("Left", "Left", true, e);
        e.moved = QPointF(0, -5);
        onBox("Up", "Up", true, e);
        e.moved = QPointF(5, 0);
        onBox("Right", "Right", true, e);
        e.moved = QPointF(0, 5);
        onBox("Down", "Down", true, e);
        onBox("Down without a selection", "Down", false, Expected());
        e = Expected();
        e.page = 1;
        onBox("Page Down", "Next", false, e, 2);
        onBox("Page Down on the last page", "Next", false, e, -2);
        e.page = 0;
        onBox("Page Up", "Prior", false, e, -2);
        onBox("Page Up on the first page", "Prior", false, e, 2);
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(int, startSize);
        QFETCH(bool, selected);
        QFETCH(int, pages);
        QFETCH(Expected, expected);

        // The pen keys need no shape; the others act on one, or not.
        const bool onShape = selected || pages != 1 || expected.viewTurned != 0 || key == QLatin1String("Delete")
            || key == QLatin1String("Down");
        QGraphicsItem *shape = onShape ? drawBox() : nullptr;
        QVERIFY(shape || !onShape);
        const QRect area = QRect(box).adjusted(-30, -30, 30, 30);
        QString why;
        if (shape)
            QVERIFY2(screenCaughtUp(area, &why), qPrintable(why));
        DrawScene *first = page();
        if (qAbs(pages) == 2) {
            // A second page, and back to the first when asked (-2).
            w->doAction(QStringLiteral("addSceneBtn"));
            QVERIFY2(screenCaughtUp(area, &why), qPrintable(why));
            if (pages == 2) {
                w->doAction(QStringLiteral("prevBtn"));
                QVERIFY2(screenCaughtUp(area, &why), qPrintable(why));
            }
        }
        resetPen(startSize);
        if (shape && selected) {
            shape->setSelected(true);
            emit first->showItemEditTool();
        } else if (shape) {
            first->clearSelection();
            emit first->showItemEditTool();
        }
        const PenState before = w->pen();
        const int steps = first->undoStack()->count();
        const QPointF pos = shape ? shape->pos() : QPointF();
        const QTransform view = w->view()->transform();
        QVERIFY(pageHasTheKeyboard());
        // The page reports the pen after every key, listed or not.
        QSignalSpy answered(page(), &DrawScene::sendPendSize);
        QVERIFY(XDoTool::key(key));
        QTRY_VERIFY_WITH_TIMEOUT(answered.count() > 0, kWait);

        // The pen.
        QTRY_COMPARE_WITH_TIMEOUT(w->pen().color, expected.colour.isValid() ? expected.colour : before.color, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(w->pen().size, expected.size ? expected.size : before.size, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(w->pen().type, expected.type.isEmpty() ? before.type : expected.type, kWait);
        QCOMPARE(page()->pen().color, w->pen().color);
        QCOMPARE(page()->pen().size, w->pen().size);

        // The view, turned or not.
        const QTransform turned = QTransform(view).rotate(expected.viewTurned);
        const QTransform now = w->view()->transform();
        QVERIFY(qFuzzyCompare(now.m11() + 2, turned.m11() + 2) && qFuzzyCompare(now.m12() + 2, turned.m12() + 2)
                && qFuzzyCompare(now.m21() + 2, turned.m21() + 2) && qFuzzyCompare(now.m22() + 2, turned.m22() + 2));
        QTRY_COMPARE_WITH_TIMEOUT(w->currentPage(), expected.page, kWait);
        if (shape) {
            // The shape and its history.
            QTRY_COMPARE_WITH_TIMEOUT(shape->scene() == first, !expected.removed, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(first->undoStack()->count(), steps + expected.undoSteps, kWait);
            QCOMPARE(shape->pos(), pos + expected.moved);
            QCOMPARE(shape->rotation(), expected.turned);
            // A shape moved or removed leaves no edit bar behind.
            if (expected.removed || !expected.moved.isNull())
                QTRY_VERIFY_WITH_TIMEOUT(!mapped(w->itemEditing()->editBar()), kWait);

            // What the screen shows: the box where the page holds it
            // (turned, moved, gone, or on a page not shown).
            const QRect after = onScreen(shape->sceneBoundingRect()).adjusted(-30, -30, 30, 30);
            const QRect sampled = area.united(after) & QGuiApplication::primaryScreen()->geometry();
            QVERIFY2(screenCaughtUp(sampled, &why), qPrintable(why));

            // One undo step brings back what was there.
            if (expected.undoSteps) {
                w->doAction(QStringLiteral("undoBtn"));
                QTRY_VERIFY_WITH_TIMEOUT(shape->scene() == first, kWait);
                QCOMPARE(shape->pos(), pos);
                QCOMPARE(shape->rotation(), 0.0);
                QVERIFY2(screenCaughtUp(sampled, &why), qPrintable(why));
            }
        }

        // The next stroke in the pen of the key, when the key chose one.
        if (expected.colour.isValid() || expected.size) {
            QVERIFY(strokeOn(page(), strokeFrom, strokeTo));
            const QColor wanted = w->pen().color;
            const int width = w->pen().size;
            QColor core;
            QTRY_VERIFY2_WITH_TIMEOUT(qAbs(strokeWidth(wanted, &core) - width) <= 1.5,
                                  qPrintable(QString::number(strokeWidth(wanted, &core))), kWait);
            // A line of one pixel may lie across two, each half covered.
            if (width >= 3)
                QVERIFY2(near(core, wanted, 40), qPrintable(core.name()));
        }
    }

    // A key held down moves the selection on and on, and the whole run is
    // one step of the history.
    void heldArrowIsOneUndoStep()
    {
        QGraphicsItem *shape = drawBox();
        QVERIFY(shape);
        resetPen(5);
        shape->setSelected(true);
        const int steps = page()->undoStack()->count();
        const QPointF start = shape->pos();
        QVERIFY(pageHasTheKeyboard());
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(XDoTool::key("Right"));
            QTRY_COMPARE_WITH_TIMEOUT(shape->pos(), start + QPointF(5 * i, 0), kWait);
        }
        // Each press and release is a step: four of them.
        QTRY_COMPARE_WITH_TIMEOUT(page()->undoStack()->count(), steps + 4, kWait);
        QVERIFY(XDoTool::exec({"keydown", "Left"}));
        QTRY_VERIFY_WITH_TIMEOUT(shape->pos().x() <= start.x(), kWait);
        QVERIFY(XDoTool::exec({"keyup", "Left"}));
        // A busy machine may split the hold, and its first part is on the
        // history before the release comes: the page has had the release
        // once a key typed after it has acted (X delivers keys in order).
        QVERIFY(XDoTool::key("plus"));
        QTRY_COMPARE_WITH_TIMEOUT(w->pen().size, 6, kWait);
        QCOMPARE(page()->undoStack()->count(), steps + 5);
        const QPointF held = shape->pos();
        w->doAction(QStringLiteral("undoBtn"));
        QTRY_COMPARE_WITH_TIMEOUT(shape->pos(), start + QPointF(20, 0), kWait);
        QVERIFY(held.x() <= start.x());
    }

    // X repeats a held key as a release and a press with one server time.
    // On a busy machine the press can reach Qt after it has taken the
    // release as real; the hold is still one step, while two presses at two
    // times stay two.
    void splitHoldIsOneUndoStep_data()
    {
        QTest::addColumn<ulong>("secondPressTime");
        QTest::addColumn<int>("undoSteps");
        QTest::addColumn<QPointF>("afterOneUndo");
        QTest::newRow("repeat at the release's time") << ulong(2000) << 1 << QPointF(0, 0);
        QTest::newRow("new press later") << ulong(2400) << 2 << QPointF(10, 0);
    }

    void splitHoldIsOneUndoStep()
    {
        QFETCH(ulong, secondPressTime);
        QFETCH(int, undoSteps);
        QFETCH(QPointF, afterOneUndo);
        QGraphicsItem *shape = drawBox();
        QVERIFY(shape);
        shape->setSelected(true);
        const int steps = page()->undoStack()->count();
        const QPointF start = shape->pos();
        const auto send = [this](bool press, ulong time, bool repeat) {
            QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Right,
                            Qt::NoModifier, QString(), repeat);
            event.setTimestamp(time);
            QCoreApplication::sendEvent(page(), &event);
        };
        send(true, 1000, false);
        send(true, 1500, true);
        send(false, 2000, false);
        send(true, secondPressTime, false);
        send(true, secondPressTime + 40, true);
        send(false, secondPressTime + 500, false);
        QCOMPARE(shape->pos(), start + QPointF(20, 0));
        QCOMPARE(page()->undoStack()->count(), steps + undoSteps);
        w->doAction(QStringLiteral("undoBtn"));
        QTRY_COMPARE_WITH_TIMEOUT(shape->pos(), start + afterOneUndo, kWait);
    }

    // While the note paper is open, keys reaching the page are the text's,
    // not page keys.
    void keysOfATextAreNotPageKeys()
    {
        resetPen(5);
        emit w->xMenu()->sendPenType(QStringLiteral("text"));
        QVERIFY(clickAt(QPoint(400, 400)));
        QTRY_VERIFY_WITH_TIMEOUT(w->notePaper()->isVisible(), kWait);
        QVERIFY(pageHasTheKeyboard());
        QVERIFY(XDoTool::exec({"key", "4", "plus", "z"}));
        QVERIFY(XDoTool::key("Delete"));
        QCoreApplication::processEvents();
        QCOMPARE(w->pen().color, QColor(Qt::red));
        QCOMPARE(w->pen().size, 5);
        QCOMPARE(w->pen().type, QStringLiteral("text"));
    }
};

QTEST_MAIN(TestPageKeys)
#include "tst_pagekeys.moc"
