// What a full repaint of helper's window costs on the board a teacher
// starts with: the transparent board (without a compositor the desktop's
// picture stands in for it) and an empty page, as the window repaints
// everything it shows (after the desktop's picture changed, or when the
// whole window is marked dirty). CPU time of the window's own thread, from
// the paint to the copy handed to the X server.
//
// Run on a display of its own with no compositor:
//   scripts/with-xvfb.sh build/bench/bench_repaint

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <ctime>
#include <memory>

#include "Helper.h"

namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_FullRepaintOfTheTransparentBoard(benchmark::State &state)
{
    Helper window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    for (int i = 0; i < 20; ++i)
        QTest::qWait(20);
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        window.repaint();
        state.SetIterationTime(threadCpuSeconds() - before);
    }
}
BENCHMARK(BM_FullRepaintOfTheTransparentBoard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
