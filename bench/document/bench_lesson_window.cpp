// Opening and saving the lesson of LessonFile.h as the teacher meets it:
// the real window opens the file until it is idle again with the lesson's
// first page shown, and saves it until the box "保存文件成功！" is up. Beside
// them in the same run, `xmllint --stream` reading the same file and Python
// writing the same text. Peak memory is the process's ru_maxrss; run one
// benchmark per process (--benchmark_filter) to see each one's own peak.
//
// Run on a display of its own:
//   scripts/with-xvfb.sh build/bench/bench_lesson_window
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "Helper.h"
#include "LessonFile.h"

namespace {

// Written on first use, removed before the process ends.
std::unique_ptr<lesson::LessonDocument> written;

lesson::LessonDocument& theLesson()
{
    if (!written)
        written.reset(new lesson::LessonDocument);
    return *written;
}

void reportLesson(benchmark::State& state)
{
    lesson::reportLesson(state, theLesson());
}

// A window as the teacher starts it, shown and painted.
std::unique_ptr<Helper> shownWindow()
{
    std::unique_ptr<Helper> window(new Helper);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Until the window's thread has handled all that the open posted: the
// pages' repaint included.
void untilIdle()
{
    bool idle = false;
    QTimer::singleShot(0, [&idle] { idle = true; });
    while (!idle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Answers the box named `name` as soon as it is shown, and tells when that was.
class BoxWatch : public QObject
{
public:
    explicit BoxWatch(const QString& name) : m_name(name) { qApp->installEventFilter(this); }
    ~BoxWatch() override { qApp->removeEventFilter(this); }

    qint64 shownAt = -1;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == m_name && shownAt < 0) {
            shownAt = clock.nsecsElapsed();
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                QTimer::singleShot(0, box, &QMessageBox::accept);
        }
        return false;
    }

private:
    QString m_name;
};

// A new window opens the lesson: from the call to idle. Each open has a
// window of its own, as the teacher's first open does; freeing it is not
// timed.
void BM_WindowOpensLesson(benchmark::State& state)
{
    const QString path = theLesson().path;
    for (auto _ : state) {
        std::unique_ptr<Helper> window = shownWindow();
        if (!window) {
            state.SkipWithError("the window was not shown");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        const bool opened = window->openFile(path);
        untilIdle();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!opened || window->pages().size() != lesson::kPages) {
            state.SkipWithError("the lesson did not open whole");
            break;
        }
        state.counters["peak_rss_MiB"] = lesson::peakMemoryMiB();
    }
    reportLesson(state);
}
BENCHMARK(BM_WindowOpensLesson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The opened lesson saved again, from the call to the success box; the
// file saved must hold the same bytes as the one opened.
void BM_WindowSavesLesson(benchmark::State& state)
{
    lesson::LessonDocument& d = theLesson();
    std::unique_ptr<Helper> window = shownWindow();
    if (!window || !window->openFile(d.path)) {
        state.SkipWithError("the lesson did not open");
        return;
    }
    untilIdle();
    const QString target = d.dir.filePath(QStringLiteral("saved.lumo"));
    for (auto _ : state) {
        QFile::remove(target);
        BoxWatch watch(QStringLiteral("savedBox"));
        watch.clock.start();
        const bool saved = window->saveTo(target);
        if (!saved || watch.shownAt < 0) {
            state.SkipWithError("the lesson was not saved");
            break;
        }
        state.SetIterationTime(watch.shownAt / 1e9);
    }
    QFile a(d.path), b(target);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
        state.SkipWithError("the lesson saved differs from the one opened");
    }
    reportLesson(state);
}
BENCHMARK(BM_WindowSavesLesson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_XmllintStreamLesson(benchmark::State& state)
{
    lesson::benchXmllintStreams(state, theLesson());
}
BENCHMARK(BM_XmllintStreamLesson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PythonWritesLesson(benchmark::State& state)
{
    lesson::benchPythonWrites(state, theLesson());
}
BENCHMARK(BM_PythonWritesLesson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    written.reset();
    std::fflush(nullptr);
    _exit(0);
}
