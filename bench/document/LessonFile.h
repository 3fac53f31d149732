#pragma once
// A teacher's long lesson: 20 pages of 300 free-hand strokes of 500 points
// each (138 MB, 3 million points), written once into a temporary folder,
// and the two programs it is measured against.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QFileInfo>
#include <QPen>
#include <QPolygonF>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "DrawScene.h"
#include "GraphicsPenPath.h"
#include "LumoDocument.h"

namespace lesson {

constexpr int kPages = 20;
constexpr int kStrokes = 300;
constexpr int kPoints = 500;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

inline double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A free-hand stroke as the pen makes it, without points yet.
inline GraphicsPenPath* penStroke(const QColor& colour)
{
    auto* stroke = new GraphicsPenPath;
    stroke->setFreeHand(true);
    stroke->setPenSize(4);
    stroke->setPenColor(colour);
    stroke->setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    stroke->setHollow(true);
    stroke->setAlpha(255);
    return stroke;
}

inline void addStrokes(DrawScene* page, std::mt19937* random)
{
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), turn(-0.6, 0.6);
    std::uniform_int_distribution<int> colour(0, 255);
    for (int s = 0; s < kStrokes; ++s) {
        GraphicsPenPath* stroke = penStroke(QColor(colour(*random), colour(*random), colour(*random)));
        QPolygonF points;
        QPointF p(x(*random), y(*random));
        double heading = turn(*random) * 10;
        for (int i = 0; i < kPoints; ++i) {
            heading += turn(*random);
            p += QPointF(std::cos(heading), std::sin(heading)) * 4.0;
            points << QPointF(qBound(0.0, p.x(), double(kWidth)), qBound(0.0, p.y(), double(kHeight)));
        }
        stroke->setPoints(points);
        page->addItem(stroke);
        stroke->updateCoordinate();
    }
}

// The lesson's document, written by a child process so that the pages
// that wrote it are not in this process's memory.
class LessonDocument
{
public:
    LessonDocument() : path(dir.filePath(QStringLiteral("lesson.lumo")))
    {
        const pid_t child = fork();
        if (child == 0) {
            std::mt19937 random(42);
            QList<DrawScene*> pages;
            for (int i = 0; i < kPages; ++i) {
                auto* page = new DrawScene;
                page->setSceneRect(0, 0, kWidth, kHeight);
                page->setSceneColor(Qt::white);
                addStrokes(page, &random);
                pages << page;
            }
            if (!LumoDocumentWriter(pages, 0, QSize(kWidth, kHeight)).writeFile(path))
                _exit(1);
            // Saved once more after it was opened, as a teacher's lesson is:
            // numbers made by the pen are then those read back, and every
            // later save writes the same bytes.
            LumoReadResult opened = LumoDocumentReader::readFile(path);
            if (!opened.isComplete())
                _exit(1);
            _exit(LumoDocumentWriter(opened.pages(), 0, QSize(kWidth, kHeight)).writeFile(path) ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            qFatal("cannot write %s", qPrintable(path));
    }

    QTemporaryDir dir;
    QString path;
};

// libxml2's streaming reader over the file, doing nothing with it.
inline bool xmllintStreams(const QString& path)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), path});
    return xmllint.waitForStarted() && xmllint.waitForFinished(-1) && xmllint.exitCode() == 0;
}

// Python writing the same text from numbers it already holds; the seconds
// it reports for the writing alone, or a negative number when it failed or
// wrote other text.
inline double pythonWritesSameText(const QString& script, const QString& path, const QString& target)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {script, path, target});
    if (!python.waitForStarted() || !python.waitForFinished(-1) || python.exitCode() != 0)
        return -1;
    const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
    if (out.size() != 2 || out.at(1) != "same")
        return -1;
    return out.at(0).toDouble();
}

// What every lesson benchmark reports beside its time: the bytes read or
// written, the file's size and the peak memory of the process.
inline void reportLesson(benchmark::State& state, const LessonDocument& d)
{
    const qint64 bytes = QFileInfo(d.path).size();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["file_MiB"] = bytes / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peakMemoryMiB();
}

// The two peers, run as benchmarks beside ours in the same process.
inline void benchXmllintStreams(benchmark::State& state, const LessonDocument& d)
{
    for (auto _ : state) {
        if (!xmllintStreams(d.path))
            state.SkipWithError("xmllint (libxml2-utils) did not read the lesson");
    }
    reportLesson(state, d);
}

inline void benchPythonWrites(benchmark::State& state, LessonDocument& d)
{
    const QString script = QStringLiteral(LUMO_SOURCE_DIR "/bench/document/write_same_text.py");
    const QString target = d.dir.filePath(QStringLiteral("python.lumo"));
    for (auto _ : state) {
        const double seconds = pythonWritesSameText(script, d.path, target);
        if (seconds < 0) {
            state.SkipWithError("python3 did not write the same text");
            break;
        }
        state.SetIterationTime(seconds);
    }
    reportLesson(state, d);
}

}
