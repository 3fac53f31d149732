// The drawing page's own costs inside one process (offscreen unless told
// otherwise): repaints, changes, page turns and the pen's handling of
// events handed straight to the view. What the teacher meets in the shown
// window, with input through the X server, is bench/window/bench_window
// (the pen and page turns) and bench/expose (an expose and a full repaint
// of the transparent board).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUndoStack>

#include <cmath>
#include <ctime>
#include <memory>
#include <random>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsLineItem.h"
#include "GraphicsPenPath.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"
#include "PageView.h"
#include "commands.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStrokes = 300;
constexpr int kPoints = 500;
constexpr int kMovesPerStroke = 500;

// Counts the paint events of the viewport and the area they cover.
class PaintCounter : public QObject
{
public:
    long paints = 0;
    double area = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += double(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }
};

// A full-screen page in the view the window shows pages in, 1920x1080,
// with the undo steps recorded as the window records them.
class ShownPage
{
public:
    ShownPage()
    {
        view.reset(new PageView);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setRenderHint(QPainter::Antialiasing);
        scene.reset(new DrawScene);
        scene->setTools(&tools);
        scene->setSceneRect(0, 0, kWidth, kHeight);
        scene->setSceneColor(Qt::white);
        scene->setBackgroundBrush(Qt::white);
        DrawScene* page = scene.get();
        QObject::connect(page, &DrawScene::itemAdded, page,
                         [page](QGraphicsItem* item) { page->undoStack()->push(new AddShapeCommand(item, page)); });
        view->setScene(page);
    }
    virtual ~ShownPage()
    {
        view->setScene(nullptr);
    }
    void show()
    {
        view->resize(kWidth, kHeight);
        view->show();
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The first shape on the page.
    QGraphicsItem* someShape() const
    {
        for (QGraphicsItem* item : scene->items()) {
            if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
                return item;
        }
        return nullptr;
    }

    std::unique_ptr<PageView> view;
    DrawToolRegistry tools;
    std::unique_ptr<DrawScene> scene;
};

// A full-screen page holding 300 free-hand strokes of 500 points each.
class Page : public ShownPage
{
public:
    Page()
    {
        PenState pen = tools.pen();
        pen.type = QStringLiteral("penPath");
        pen.color = QColor(220, 40, 40);
        pen.size = 4;
        pen.alpha = 255;
        pen.hollow = true;
        tools.setPen(pen);

        std::mt19937 random(42);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), turn(-0.6, 0.6);
        std::uniform_int_distribution<int> colour(0, 255);
        for (int s = 0; s < kStrokes; ++s) {
            auto* stroke = new GraphicsPenPath;
            stroke->setFreeHand(true);
            stroke->setPenSize(4);
            stroke->setPen(QPen(QColor(colour(random), colour(random), colour(random)), 4,
                                Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            stroke->setAlpha(255);
            scene->addItem(stroke);
            QPointF p(x(random), y(random));
            stroke->setPos(p);
            double heading = turn(random) * 10;
            for (int i = 0; i < kPoints; ++i) {
                heading += turn(random);
                p += QPointF(std::cos(heading), std::sin(heading)) * 4.0;
                p.setX(qBound(0.0, p.x(), double(kWidth)));
                p.setY(qBound(0.0, p.y(), double(kHeight)));
                stroke->addPoint(p);
            }
            stroke->endPoint();
            stroke->updateCoordinate();
        }
        show();
        view->viewport()->installEventFilter(&counter);
    }
    void send(QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, p, view->viewport()->mapToGlobal(p.toPoint()), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }

    PaintCounter counter;
};

std::unique_ptr<Page> thePage;

Page& page()
{
    if (!thePage)
        thePage.reset(new Page);
    return *thePage;
}

// One mouse move of a stroke being drawn with the pen, and the repaint it
// causes, on the full page. A new stroke starts every 500 moves; the
// release, which puts the finished stroke in place, is not timed here.
void BM_PenMoveWithRepaint(benchmark::State& state)
{
    Page& p = page();
    p.tools.setCurrentShapeId(19);
    const QPointF centre(kWidth / 2.0, kHeight / 2.0);
    int move = 0;
    QPointF at = centre;
    const long paintsBefore = p.counter.paints;
    const double areaBefore = p.counter.area;
    auto pointAt = [&](int i) {
        const double a = i * 0.05;
        return centre + QPointF(std::cos(a) * (150 + i * 0.4), std::sin(a * 1.3) * (120 + i * 0.3));
    };
    p.send(QEvent::MouseButtonPress, pointAt(0), Qt::LeftButton);
    p.settle();
    for (auto _ : state) {
        ++move;
        at = pointAt(move);
        p.send(QEvent::MouseMove, at, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (move == kMovesPerStroke) {
            state.PauseTiming();
            p.send(QEvent::MouseButtonRelease, at, Qt::NoButton);
            p.settle();
            // Keep the page at its size: the new stroke goes again.
            for (QGraphicsItem* item : p.scene->selectedItems())
                item->setSelected(false);
            QList<QGraphicsItem*> items = p.scene->items(Qt::DescendingOrder);
            for (QGraphicsItem* item : items) {
                if (!item->parentItem() && item->type() == GraphicsPenPath::Type) {
                    p.scene->removeItem(item);
                    delete item;
                    break;
                }
            }
            p.settle();
            move = 0;
            p.send(QEvent::MouseButtonPress, pointAt(0), Qt::LeftButton);
            p.settle();
            state.ResumeTiming();
        }
    }
    p.send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    p.settle();
    const double iterations = double(state.iterations());
    state.counters["paints/move"] = (p.counter.paints - paintsBefore) / iterations;
    state.counters["px/move"] = (p.counter.area - areaBefore) / iterations;
    p.tools.setCurrentShapeId(0);
}
BENCHMARK(BM_PenMoveWithRepaint)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The release that ends a stroke of 300 moves, with the repaint it causes
// (the stroke is put in place round its centre).
void BM_PenReleaseWithRepaint(benchmark::State& state)
{
    Page& p = page();
    p.tools.setCurrentShapeId(19);
    const QPointF centre(kWidth / 2.0, kHeight / 2.0);
    for (auto _ : state) {
        state.PauseTiming();
        QPointF at = centre;
        p.send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        for (int i = 1; i <= 300; ++i) {
            at = centre + QPointF(std::cos(i * 0.05) * (150 + i * 0.4), std::sin(i * 0.065) * (120 + i * 0.3));
            p.send(QEvent::MouseMove, at, Qt::LeftButton);
        }
        p.settle();
        state.ResumeTiming();
        p.send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        for (QGraphicsItem* item : p.scene->items(Qt::DescendingOrder)) {
            if (!item->parentItem() && item->type() == GraphicsPenPath::Type) {
                p.scene->removeItem(item);
                delete item;
                break;
            }
        }
        p.settle();
        state.ResumeTiming();
    }
    p.tools.setCurrentShapeId(0);
}
BENCHMARK(BM_PenReleaseWithRepaint)->Unit(benchmark::kMillisecond)->Iterations(30);

constexpr int kMixedShapes = 1000;

// A full-screen page of 1,000 mixed shapes: every box kind, round kinds,
// lines, polygons, short pen strokes, texts, pictures and groups of two.
class MixedPage : public ShownPage
{
public:
    MixedPage()
    {
        const char* boxKinds[] = {"rect", "roundrect", "triangle", "zjtriangle", "lozenge", "parallelogram",
                                  "trapezium", "lightning", "pentagram", "coordinate", "cuboid"};
        const char* roundKinds[] = {"ellipse", "txellipse", "cylinder", "sphere", "cone", "numFlag"};
        QPixmap picture(120, 80);
        picture.fill(QColor(90, 160, 220));
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(40, kWidth - 40), y(40, kHeight - 40), size(20, 140);
        std::uniform_int_distribution<int> colour(0, 255);
        for (int i = 0; i < kMixedShapes; ++i) {
            const QPointF at(x(random), y(random));
            const QPen pen(QColor(colour(random), colour(random), colour(random)), 3, Qt::SolidLine,
                           Qt::RoundCap, Qt::RoundJoin);
            const QRect box(0, 0, int(size(random)), int(size(random)));
            QGraphicsItem* item = nullptr;
            switch (i % 10) {
            case 0: case 1: case 2: {
                auto* r = new GraphicsRectItem(box, i % 3 == 1);
                r->setKindName(QString::fromLatin1(boxKinds[i % 11]));
                r->setPen(pen);
                r->setBrush(QBrush(pen.color()));
                r->setHollow(i % 2 == 0);
                item = r;
                break;
            }
            case 3: case 4: {
                auto* e = new GraphicsEllipseItem(box);
                e->setKindName(QString::fromLatin1(roundKinds[i % 6]));
                e->setPen(pen);
                e->setHollow(true);
                item = e;
                break;
            }
            case 5: {
                auto* line = new GraphicsLineItem;
                line->setKindName(i % 20 == 5 ? QStringLiteral("arrowLine") : QStringLiteral("line"));
                line->setPen(pen);
                scene->addItem(line);
                line->addPoint(at);
                line->addPoint(at + QPointF(box.width(), box.height() / 2.0));
                line->endPoint();
                line->updateCoordinate();
                continue;
            }
            case 6: {
                auto* stroke = new GraphicsPenPath;
                stroke->setFreeHand(true);
                stroke->setPen(pen);
                scene->addItem(stroke);
                QPointF p = at;
                for (int k = 0; k < 60; ++k) {
                    p += QPointF(std::cos(k * 0.2) * 3, std::sin(k * 0.3) * 3);
                    stroke->addPoint(p);
                }
                stroke->endPoint();
                stroke->updateCoordinate();
                continue;
            }
            case 7: {
                auto* text = new GraphicsSimpleTextItem(QStringLiteral("Text %1").arg(i));
                text->setPenSize(20 + i % 12);
                text->setTextColor(pen.color());
                text->setFontSize();
                item = text;
                break;
            }
            case 8: {
                item = new GraphicsPixmapItem(picture);
                break;
            }
            default: {
                auto* a = new GraphicsRectItem(box, false);
                a->setKindName(QStringLiteral("rect"));
                a->setPen(pen);
                auto* b = new GraphicsEllipseItem(box);
                b->setKindName(QStringLiteral("ellipse"));
                b->setPen(pen);
                scene->addItem(a);
                scene->addItem(b);
                a->setPos(at);
                b->setPos(at + QPointF(30, 20));
                a->updateCoordinate();
                b->updateCoordinate();
                auto* group = GraphicsItemGroup::createGroup({a, b});
                scene->addItem(group);
                group->updateCoordinate();
                continue;
            }
            }
            item->setPos(at);
            scene->addItem(item);
            if (auto* shape = dynamic_cast<GraphicsRectItem*>(item))
                shape->updateCoordinate();
        }
        show();
    }
};

std::unique_ptr<MixedPage> theMixedPage;

MixedPage& mixedPage()
{
    if (!theMixedPage)
        theMixedPage.reset(new MixedPage);
    return *theMixedPage;
}

// Closes each menu as soon as its own event loop runs, as a user who
// right-clicks and then clicks elsewhere would: a shown menu waits in
// that loop for a choice.
class MenuCloser : public QObject
{
public:
    long menus = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                ++menus;
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// A right click on the mixed page: the page finds the topmost shape under
// the pointer (or none), selects it and shows the item menu, or the page
// menu signal goes out. The menu is closed again at once.
void BM_MixedRightClickHitTest(benchmark::State& state)
{
    MixedPage& p = mixedPage();
    MenuCloser closer;
    qApp->installEventFilter(&closer);
    p.tools.setCurrentShapeId(0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
    long hits = 0;
    for (auto _ : state) {
        const QPointF at(x(random), y(random));
        QMouseEvent press(QEvent::MouseButtonPress, at, p.view->viewport()->mapToGlobal(at.toPoint()),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(p.view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, p.view->viewport()->mapToGlobal(at.toPoint()),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(p.view->viewport(), &release);
        hits += p.scene->selectedItems().isEmpty() ? 0 : 1;
    }
    qApp->removeEventFilter(&closer);
    state.counters["hit share"] = double(hits) / double(state.iterations());
    state.counters["menus"] = double(closer.menus) / double(state.iterations());
}
BENCHMARK(BM_MixedRightClickHitTest)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The floor of a repaint: a cached picture of 1920x1080 blitted into a
// shown widget.
class BlitWidget : public QWidget
{
public:
    BlitWidget() : picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied)
    {
        picture.fill(QColor(250, 250, 250));
        resize(kWidth, kHeight);
        show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, picture);
    }

private:
    QImage picture;
};

void BM_BlitFloor(benchmark::State& state)
{
    BlitWidget widget;
    for (auto _ : state)
        widget.repaint();
}
BENCHMARK(BM_BlitFloor)->Unit(benchmark::kMillisecond)->Iterations(50);

// The whole page painted again while nothing on it changed (a window
// uncovered, the board repainted), through the page's picture or, as
// before it, painting every shape.
void repaintUnchanged(benchmark::State& state, ShownPage& p, bool withPicture)
{
    p.scene->clearSelection();
    p.view->setPictureEnabled(withPicture);
    p.settle();
    p.view->viewport()->repaint();
    for (auto _ : state)
        p.view->viewport()->repaint();
    p.view->setPictureEnabled(true);
    p.settle();
}

void BM_FullRepaint(benchmark::State& state)
{
    repaintUnchanged(state, page(), true);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_FullRepaintPaintingEveryShape(benchmark::State& state)
{
    repaintUnchanged(state, page(), false);
}
BENCHMARK(BM_FullRepaintPaintingEveryShape)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MixedFullRepaint(benchmark::State& state)
{
    repaintUnchanged(state, mixedPage(), true);
}
BENCHMARK(BM_MixedFullRepaint)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MixedFullRepaintPaintingEveryShape(benchmark::State& state)
{
    repaintUnchanged(state, mixedPage(), false);
}
BENCHMARK(BM_MixedFullRepaintPaintingEveryShape)->Unit(benchmark::kMillisecond)->Iterations(20);

// Turning to the page: turned to from two pages away or back from the
// page shown after it, the picture kept of it is shown; turned to when no
// picture is kept of it (a page shown long ago, or not next to the one
// shown), its shapes are painted from the outlines they keep; turned to for
// the first time (a page just read), every stroke is stroked and painted.
enum class Turn { FromTwoAway, Back, NothingKept, NeverShown };

// CPU time of all the process's threads, the workers stroking ahead too.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void turnToPage(benchmark::State& state, ShownPage& p, Turn turn)
{
    DrawScene blank, other;
    double processCpu = 0;
    blank.setSceneRect(0, 0, kWidth, kHeight);
    other.setSceneRect(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        p.view->setScene(&blank);
        p.view->viewport()->repaint();
        if (turn != Turn::Back) {
            p.view->setScene(&other);
            p.view->viewport()->repaint();
        }
        if (turn == Turn::NothingKept || turn == Turn::NeverShown) {
            p.view->setPictureEnabled(false);
            p.view->setPictureEnabled(true);
            p.scene->releasePaintCaches();
        }
        if (turn == Turn::NeverShown) {
            // A pen set anew leaves a stroke as the reader makes it.
            for (QGraphicsItem* item : p.scene->items()) {
                if (auto* stroke = dynamic_cast<GraphicsPenPath*>(item))
                    stroke->setPen(stroke->pen());
            }
        }
        state.ResumeTiming();
        const double cpuBefore = processCpuMs();
        p.view->setScene(p.scene.get());
        p.view->viewport()->repaint();
        processCpu += processCpuMs() - cpuBefore;
    }
    state.counters["process_cpu_ms"] = benchmark::Counter(processCpu, benchmark::Counter::kAvgIterations);
    p.settle();
}

void BM_PageTurn(benchmark::State& state)
{
    turnToPage(state, page(), Turn::FromTwoAway);
}
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PageTurnBack(benchmark::State& state)
{
    turnToPage(state, page(), Turn::Back);
}
BENCHMARK(BM_PageTurnBack)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PageTurnNothingKept(benchmark::State& state)
{
    turnToPage(state, page(), Turn::NothingKept);
}
BENCHMARK(BM_PageTurnNothingKept)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PageTurnNeverShown(benchmark::State& state)
{
    turnToPage(state, page(), Turn::NeverShown);
}
BENCHMARK(BM_PageTurnNeverShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MixedPageTurn(benchmark::State& state)
{
    turnToPage(state, mixedPage(), Turn::FromTwoAway);
}
BENCHMARK(BM_MixedPageTurn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MixedPageTurnBack(benchmark::State& state)
{
    turnToPage(state, mixedPage(), Turn::Back);
}
BENCHMARK(BM_MixedPageTurnBack)->Unit(benchmark::kMillisecond)->Iterations(10);

// One shape moved by two pixels and back, with the repaint it causes:
// left alone (as an undo or an edit moves it) or selected (as the mouse
// drags it). The picture paints again only what changed.
void changeOneShape(benchmark::State& state, ShownPage& p, bool selected)
{
    p.scene->clearSelection();
    QGraphicsItem* shape = p.someShape();
    shape->setSelected(selected);
    p.settle();
    p.view->viewport()->repaint();
    const qint64 paintedBefore = p.view->picture().repaintedPixels();
    double dx = 2;
    for (auto _ : state) {
        shape->moveBy(dx, 0);
        dx = -dx;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    const QRectF box = p.view->mapFromScene(shape->sceneBoundingRect()).boundingRect();
    state.counters["shape px"] = box.width() * box.height();
    state.counters["picture px/change"] =
        double(p.view->picture().repaintedPixels() - paintedBefore) / double(state.iterations());
    shape->setSelected(false);
    p.settle();
}

void BM_MoveOneShape(benchmark::State& state)
{
    changeOneShape(state, page(), false);
}
BENCHMARK(BM_MoveOneShape)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_DragSelectedShape(benchmark::State& state)
{
    changeOneShape(state, page(), true);
}
BENCHMARK(BM_DragSelectedShape)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MixedMoveOneShape(benchmark::State& state)
{
    changeOneShape(state, mixedPage(), false);
}
BENCHMARK(BM_MixedMoveOneShape)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MixedDragSelectedShape(benchmark::State& state)
{
    changeOneShape(state, mixedPage(), true);
}
BENCHMARK(BM_MixedDragSelectedShape)->Unit(benchmark::kMillisecond)->Iterations(50);

// The offscreen platform says at every menu that it grabs no keyboard and
// raises no window; the figures are easier to read without that.
void quietMenus(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    qt_message_output(type, context, message);
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMenus);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    thePage.reset();
    theMixedPage.reset();
    return 0;
}
