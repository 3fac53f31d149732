#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPaintEvent>

#include <cmath>
#include <memory>
#include <random>

#include "DrawScene.h"
#include "DrawTool.h"
#include "DrawToolRegistry.h"
#include "GraphicsPenPath.h"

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

// A full-screen page holding 300 free-hand strokes of 500 points each,
// shown in a view of 1920x1080.
class Page
{
public:
    Page()
    {
        registerDrawTools();
        view.reset(new QGraphicsView);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setRenderHint(QPainter::Antialiasing);
        scene.reset(new DrawScene);
        scene->view = view.get();
        scene->setSceneRect(0, 0, kWidth, kHeight);
        scene->sceneColor = Qt::white;
        scene->setBackgroundBrush(Qt::white);
        scene->penType = QStringLiteral("penPath");
        scene->penColor = QColor(220, 40, 40);
        scene->penSize = 4;
        scene->penAlpha = 255;
        scene->isHollow = true;
        view->setScene(scene.get());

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
        view->resize(kWidth, kHeight);
        view->show();
        view->viewport()->installEventFilter(&counter);
        settle();
    }
    ~Page()
    {
        view->setScene(nullptr);
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void send(QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, p, view->viewport()->mapToGlobal(p.toPoint()), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }

    std::unique_ptr<QGraphicsView> view;
    std::unique_ptr<DrawScene> scene;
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
    currentShapeId = 19;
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
    currentShapeId = 0;
}
BENCHMARK(BM_PenMoveWithRepaint)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The release that ends a stroke of 300 moves, with the repaint it causes
// (the stroke is put in place round its centre).
void BM_PenReleaseWithRepaint(benchmark::State& state)
{
    Page& p = page();
    currentShapeId = 19;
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
    currentShapeId = 0;
}
BENCHMARK(BM_PenReleaseWithRepaint)->Unit(benchmark::kMillisecond)->Iterations(30);

// The whole 1920x1080 page painted once.
void BM_FullRepaint(benchmark::State& state)
{
    Page& p = page();
    for (auto _ : state)
        p.view->viewport()->repaint();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->Iterations(20);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    thePage.reset();
    return 0;
}
