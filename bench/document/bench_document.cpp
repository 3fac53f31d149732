// Saving and opening a large *.lumo document: one page of 20,000 free-hand
// strokes of 100 points each (2 million points), beside a plain
// QXmlStreamReader pass over the same file as the floor any reader pays.
//
// A lesson of 20 pages of 300 strokes of 500 points (138 MB, 3 million
// points) opened and saved, beside `xmllint --stream` reading it and Python
// writing the same text (write_same_text.py), and documents of more and
// more groups, whose time must grow with their number, not its square.
// The strokes are made as the pen and the reader make them: free-hand, and
// with handles only while selected.
// Peak memory is the process's ru_maxrss; run one benchmark per process
// (--benchmark_filter) to see each one's own peak.
//
// Beside them, the memory of a lesson of 20 pages, 300 free-hand strokes
// of 500 points each, read from its document, shown page by page in a
// 1920x1080 view as the window shows its pages, and deleted again. The
// figure to hold it to is the memory after reading: showing the pages may
// add what one page needs on screen, and deleting them gives the memory
// back. Memory there is the resident set at each step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include "DrawScene.h"
#include "CanvasResources.h"
#include "GraphicsPenPath.h"
#include "LessonFile.h"
#include "LumoDocument.h"
#include "PageView.h"

namespace {

constexpr int kShapes = 20000;
constexpr int kPointsPerShape = 100;

using lesson::LessonDocument;
using lesson::kHeight;
using lesson::kPages;
using lesson::kWidth;
using lesson::peakMemoryMiB;
using lesson::penStroke;

std::unique_ptr<DrawScene> largePage()
{
    std::unique_ptr<DrawScene> page(new DrawScene);
    page->setSceneRect(0, 0, kWidth, kHeight);
    page->setSceneColor(Qt::white);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), turn(-0.6, 0.6);
    std::uniform_int_distribution<int> colour(0, 255);
    for (int s = 0; s < kShapes; ++s) {
        GraphicsPenPath* stroke = penStroke(QColor(colour(random), colour(random), colour(random)));
        QPolygonF points;
        points.reserve(kPointsPerShape);
        QPointF p(0, 0);
        double heading = turn(random) * 10;
        for (int i = 0; i < kPointsPerShape; ++i) {
            heading += turn(random);
            p += QPointF(std::cos(heading), std::sin(heading)) * 3.7;
            points << QPointF(std::round(p.x() * 10) / 10, std::round(p.y() * 10) / 10);
        }
        stroke->setPoints(points);
        stroke->setPos(x(random), y(random));
        page->addItem(stroke);
        stroke->updateCoordinate();
    }
    return page;
}

// Pages are not freed here, so that freeing them (about a second for
// 20,000 shapes) stays out of the figures; the process ends instead.
QList<DrawScene*> graveyard;

// The page being saved, made on first use.
DrawScene* savedPage()
{
    static DrawScene* page = nullptr;
    if (!page) {
        page = largePage().release();
        graveyard.append(page);
    }
    return page;
}

// The document file, written once by a child process so that opening and
// the floor are measured without the page that wrote it in memory.
class LargeDocument
{
public:
    LargeDocument() : path(dir.filePath(QStringLiteral("large.lumo")))
    {
        const pid_t child = fork();
        if (child == 0) {
            std::unique_ptr<DrawScene> page = largePage();
            LumoDocumentWriter writer({page.get()}, 0, QSize(kWidth, kHeight));
            const bool written = writer.writeFile(path);
            page.release();
            _exit(written ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            qFatal("cannot write %s", qPrintable(path));
        bytes = QFileInfo(path).size();
    }

    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
};

std::unique_ptr<LargeDocument> theDocument;

LargeDocument& document()
{
    if (!theDocument)
        theDocument.reset(new LargeDocument);
    return *theDocument;
}

// Child items per shape: none for a stroke that is not selected.
double handlesPerShape(const QList<DrawScene*>& pages)
{
    qint64 children = 0, shapes = 0;
    for (const DrawScene* page : pages) {
        for (const QGraphicsItem* item : page->items()) {
            if (item->parentItem())
                ++children;
            else if (item->type() > QGraphicsItem::UserType)
                ++shapes;
        }
    }
    return shapes ? double(children) / double(shapes) : 0;
}

void report(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["points"] = double(kShapes) * kPointsPerShape;
    state.counters["file_MiB"] = bytes / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peakMemoryMiB();
}

// Saving the page through the same path as the window: a QSaveFile that
// replaces the old document once it is written.
void BM_SaveDocument(benchmark::State& state)
{
    LargeDocument& d = document();
    DrawScene* page = savedPage();
    const QString target = d.dir.filePath(QStringLiteral("saved.lumo"));
    for (auto _ : state) {
        LumoDocumentWriter writer({page}, 0, QSize(kWidth, kHeight));
        if (!writer.writeFile(target))
            state.SkipWithError("the document could not be saved");
    }
    report(state, d.bytes);
    state.counters["handles/shape"] = handlesPerShape({page});
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Opening: the file read into a new page with every shape on it. One
// iteration, since the pages read are kept (see graveyard).
void BM_OpenDocument(benchmark::State& state)
{
    LargeDocument& d = document();
    for (auto _ : state) {
        LumoReadResult result = LumoDocumentReader::readFile(d.path);
        if (!result.isComplete() || result.shapeCount() != kShapes)
            state.SkipWithError("the document did not open whole");
        state.counters["handles/shape"] = handlesPerShape(result.pages());
        graveyard.append(result.takePages());
    }
    report(state, d.bytes);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The floor: every token of the same file through QXmlStreamReader, with
// each start element's attributes taken, and nothing built.
void BM_XmlStreamFloor(benchmark::State& state)
{
    LargeDocument& d = document();
    for (auto _ : state) {
        QFile file(d.path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            state.SkipWithError("the document could not be opened");
            break;
        }
        QXmlStreamReader r(&file);
        qint64 attributes = 0;
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::StartElement)
                attributes += r.attributes().size();
        }
        if (r.hasError())
            state.SkipWithError("the document is not well-formed");
        benchmark::DoNotOptimize(attributes);
    }
    report(state, d.bytes);
}
BENCHMARK(BM_XmlStreamFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);


double residentMiB()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The lesson written once for the rows below.
std::unique_ptr<LessonDocument> theLesson;

LessonDocument& lesson()
{
    if (!theLesson)
        theLesson.reset(new LessonDocument);
    return *theLesson;
}

void reportLesson(benchmark::State& state)
{
    lesson::reportLesson(state, lesson());
}

// The lesson read into new pages, as the window reads it.
void BM_OpenLesson(benchmark::State& state)
{
    LessonDocument& d = lesson();
    for (auto _ : state) {
        LumoReadResult result = LumoDocumentReader::readFile(d.path);
        if (!result.isComplete() || result.pages().size() != kPages)
            state.SkipWithError("the lesson did not open whole");
        graveyard.append(result.takePages());
    }
    reportLesson(state);
}
BENCHMARK(BM_OpenLesson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// libxml2's streaming reader over the same file, doing nothing with it.
void BM_XmllintStreamLesson(benchmark::State& state)
{
    lesson::benchXmllintStreams(state, lesson());
}
BENCHMARK(BM_XmllintStreamLesson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The pages read, saved again through the window's path.
void BM_SaveLesson(benchmark::State& state)
{
    LessonDocument& d = lesson();
    LumoReadResult read = LumoDocumentReader::readFile(d.path);
    const QList<DrawScene*> pages = read.takePages();
    graveyard.append(pages);
    const QString target = d.dir.filePath(QStringLiteral("saved.lumo"));
    for (auto _ : state) {
        LumoDocumentWriter writer(pages, 0, QSize(kWidth, kHeight));
        if (!writer.writeFile(target))
            state.SkipWithError("the lesson could not be saved");
    }
    reportLesson(state);
}
BENCHMARK(BM_SaveLesson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Python writing the same text from numbers it already holds (the time it
// reports for the writing alone).
void BM_PythonWritesLesson(benchmark::State& state)
{
    lesson::benchPythonWrites(state, lesson());
}
BENCHMARK(BM_PythonWritesLesson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A page of the given number of groups of two rectangles: opening takes
// time in proportion to the number (4x the groups, about 4x the time).
void BM_OpenGroups(benchmark::State& state)
{
    const int groups = int(state.range(0));
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helper width=\"1920\" height=\"1080\">\n"
                     "<scene scid=\"0\" width=\"1920\" height=\"1080\">\n";
    const QByteArray rect = "<rect startPos=\"0,0\" endPos=\"10,10\" size=\"5\" color=\"#ff0000\" alphaNum=\"255\" "
                            "borderName=\"1\" hollow=\"1\" rotate=\"0\" x=\"10\" y=\"10\" z=\"0\" width=\"100\" "
                            "height=\"30\"/>";
    for (int i = 0; i < groups; ++i)
        xml += "<group>" + rect + rect + "</group>\n";
    xml += "</scene>\n</helper>\n";
    for (auto _ : state) {
        LumoReadResult result = LumoDocumentReader::read(xml);
        if (!result.isComplete() || result.shapeCount() != 2 * groups)
            state.SkipWithError("the groups did not open whole");
        graveyard.append(result.takePages());
    }
    state.counters["groups"] = groups;
}
BENCHMARK(BM_OpenGroups)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

template <typename View>
void showLesson(benchmark::State& state)
{
    initCanvasResources();
    LessonDocument document;
    for (auto _ : state) {
        settle();
        const double start = residentMiB();
        LumoReadResult result = LumoDocumentReader::readFile(document.path);
        if (!result.isComplete() || result.pages().size() != kPages) {
            state.SkipWithError("the lesson did not open whole");
            break;
        }
        QList<DrawScene*> pages = result.takePages();
        settle();
        const double read = residentMiB();

        double shown = read;
        {
            View view;
            view.setFrameShape(QFrame::NoFrame);
            view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.setRenderHint(QPainter::Antialiasing);
            view.resize(kWidth, kHeight);
            view.show();
            for (DrawScene* page : pages) {
                view.setScene(page);
                view.viewport()->repaint();
                settle();
                shown = std::max(shown, residentMiB());
            }
            view.setScene(nullptr);
        }
        settle();
        const double afterShowing = residentMiB();

        qDeleteAll(pages);
        pages.clear();
        settle();
        const double deleted = residentMiB();

        state.counters["start_MiB"] = start;
        state.counters["read_MiB"] = read;
        state.counters["shown_peak_MiB"] = shown;
        state.counters["shown_per_read"] = shown / read;
        state.counters["after_showing_MiB"] = afterShowing;
        state.counters["deleted_MiB"] = deleted;
    }
}

// The pages in the window's view.
void BM_LessonShownPageByPage(benchmark::State& state)
{
    showLesson<PageView>(state);
}
BENCHMARK(BM_LessonShownPageByPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same pages in a plain view, which paints every shape and leaves a
// page's stroke outlines behind when it shows another.
void BM_LessonShownInAPlainView(benchmark::State& state)
{
    showLesson<QGraphicsView>(state);
}
BENCHMARK(BM_LessonShownInAPlainView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
    theDocument.reset();
    theLesson.reset();
    std::fflush(nullptr);
    _exit(0);
}
