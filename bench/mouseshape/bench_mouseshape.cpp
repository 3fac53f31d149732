// What entering mouse mode costs without a compositor: the page is painted
// into an image and the full-screen window is cut to its drawn pixels, until
// the X server has the new outline. Pages: 300 free-hand strokes of 500
// points, the grid, and 2,000 dotted strokes. Each of these outlines breaks
// into more rectangles than one request of the shape extension holds (about
// 83,000, 65,000 and 72,000 against 32,765), so the window is cut through a
// one-bit mask; the time beyond the process's CPU is the X server's.
//
// Run on a display of its own, with no compositor:
//   scripts/with-xvfb.sh build/bench/bench_mouseshape

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsView>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "DesktopBackdrop.h"
#include "DrawScene.h"
#include "CanvasResources.h"
#include "GraphicsPenPath.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void addStroke(DrawScene *page, const QVector<QPointF> &points, const QPen &pen)
{
    auto *stroke = new GraphicsPenPath;
    stroke->setFreeHand(true);
    stroke->setPenSize(int(pen.widthF()));
    stroke->setPen(pen);
    stroke->setAlpha(255);
    page->addItem(stroke);
    stroke->setPos(points.first());
    for (const QPointF &p : points)
        stroke->addPoint(p);
    stroke->endPoint();
    stroke->updateCoordinate();
}

enum class Kind { Strokes, Grid, Dotted };

// The full-screen window showing one page, as in mouse mode.
class ShownPage
{
public:
    explicit ShownPage(Kind kind)
    {
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setGeometry(0, 0, kWidth, kHeight);
        view = new QGraphicsView(&window);
        view->setGeometry(window.rect());
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setRenderHint(QPainter::Antialiasing);
        view->setStyleSheet(QStringLiteral("background:transparent;border:0px;"));
        page.setSceneRect(0, 0, kWidth, kHeight);
        page.setBackgroundBrush(QColor(255, 255, 255, 0));
        view->setScene(&page);
        fill(kind);
        backdrop = std::make_unique<DesktopBackdrop>(&window);
        window.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    ~ShownPage() { view->setScene(nullptr); }

    void fill(Kind kind)
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), turn(-0.6, 0.6);
        if (kind == Kind::Grid) {
            page.setShowGrid(true);
        } else if (kind == Kind::Dotted) {
            for (int s = 0; s < 2000; ++s) {
                const QPointF from(x(random) * 0.95, y(random) * 0.95);
                addStroke(&page, {from, from + QPointF(40, 12), from + QPointF(80, 25)},
                          QPen(QColor(200, 30, 30), 3, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin));
            }
        } else {
            for (int s = 0; s < 300; ++s) {
                QVector<QPointF> points;
                QPointF p(x(random), y(random));
                double heading = turn(random) * 10;
                for (int i = 0; i < 500; ++i) {
                    heading += turn(random);
                    p += QPointF(std::cos(heading), std::sin(heading)) * 4.0;
                    points << QPointF(qBound(0.0, p.x(), double(kWidth)), qBound(0.0, p.y(), double(kHeight)));
                }
                addStroke(&page, points, QPen(QColor(220, 40, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            }
        }
    }

    QWidget window;
    QGraphicsView *view = nullptr;
    DrawScene page;
    std::unique_ptr<DesktopBackdrop> backdrop;
};

// Until the server has handled every request sent so far.
void roundTrip()
{
    xcb_connection_t *connection = QX11Info::connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void BM_EnterMouseModeCut(benchmark::State &state)
{
    ShownPage shown(Kind(state.range(0)));
    for (auto _ : state) {
        shown.backdrop->beginMouseMode(shown.view);
        roundTrip();
    }
    if (xcb_connection_has_error(QX11Info::connection()))
        state.SkipWithError("the X connection broke");
}
BENCHMARK(BM_EnterMouseModeCut)
    ->ArgName("page")
    ->Arg(int(Kind::Strokes))
    ->Arg(int(Kind::Grid))
    ->Arg(int(Kind::Dotted))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initCanvasResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
