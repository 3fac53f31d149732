// What a long screenshot costs: stitching one 1920x1080 frame onto the
// picture so far (the page alone, and with the window's scroll bar and a
// blinking caret in the frame, which only the tolerant match joins),
// beside OpenCV's template matching (python3-opencv, one
// thread like ours) finding the same overlap in the same frames; and the
// peak memory of a shot 20 screens high, from the first frame to the
// preview window showing it. The frames are cut from a page of text lines
// scrolled by a fixed step, as a scrolled document shows them.
//
// Run on any display (build/bench/kvshot/kvshot_longshot_bench, or through
// scripts/with-xvfb.sh); each benchmark once per process for its own peak:
//   --benchmark_filter=BM_LongShotPeakMemory

#include "LongShotStitcher.h"
#include "PreviewDialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr int scrollStep = 270; // rows between two frames
constexpr int screens = 20;

// A page of numbered text lines on white, `rows` high.
QImage makePage(int rows)
{
    QImage page(frameWidth, rows, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int y = 30, n = 1; y < rows; y += 28, ++n)
        painter.drawText(40 + (n % 7) * 9, y,
                         QStringLiteral("%1. A long page scrolled under the capture, line %1 of the lesson notes, "
                                        "with words that differ from line to line: %2")
                             .arg(n)
                             .arg(QString::number(quint64(n) * 2654435761u, 36)));
    painter.end();
    return page;
}

QImage frameAt(const QImage &page, int top)
{
    return page.copy(0, top, frameWidth, frameHeight);
}

// The same with a scroll bar at the right whose thumb follows the scroll,
// and a caret near the top left shown in every other frame.
QImage windowFrameAt(const QImage &page, int top, int index)
{
    QImage frame = frameAt(page, top);
    QPainter painter(&frame);
    painter.fillRect(frameWidth - 16, 0, 16, frameHeight, QColor(0xe8, 0xe8, 0xe8));
    const int thumb = 120;
    painter.fillRect(frameWidth - 14, top * (frameHeight - thumb) / (page.height() - frameHeight), 12, thumb,
                     QColor(0x90, 0x90, 0x90));
    if (index % 2 == 0)
        painter.fillRect(300, 40 - top % 28, 2, 20, Qt::black);
    return frame;
}

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Our stitcher, one frame per iteration, the page scrolled by scrollStep.
void BM_StitchFrame(benchmark::State &state)
{
    // QPainter draws no further than 32767 rows down.
    const QImage page = makePage(frameHeight + 100 * scrollStep);
    LongShotStitcher stitcher(1 << 20);
    int top = 0;
    int wrong = 0;
    stitcher.add(frameAt(page, top));
    for (auto _ : state) {
        state.PauseTiming();
        top += scrollStep;
        if (top + frameHeight > page.height()) {
            stitcher = LongShotStitcher(1 << 20);
            top = 0;
            stitcher.add(frameAt(page, top));
            top = scrollStep;
        }
        const QImage frame = frameAt(page, top);
        state.ResumeTiming();
        const LongShotStitcher::Result result = stitcher.add(frame);
        benchmark::DoNotOptimize(result);
        wrong += result != LongShotStitcher::Result::Grew || stitcher.lastGrowth() != scrollStep;
    }
    state.counters["wrongOverlaps"] = wrong;
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StitchFrame)->Unit(benchmark::kMillisecond);

// The same frames with a scroll bar and a blinking caret.
void BM_StitchFrameWithScrollBar(benchmark::State &state)
{
    const QImage page = makePage(frameHeight + 100 * scrollStep);
    LongShotStitcher stitcher(1 << 20);
    int top = 0;
    int index = 0;
    int wrong = 0;
    stitcher.add(windowFrameAt(page, top, index));
    for (auto _ : state) {
        state.PauseTiming();
        top += scrollStep;
        ++index;
        if (top + frameHeight > page.height()) {
            stitcher = LongShotStitcher(1 << 20);
            top = 0;
            stitcher.add(windowFrameAt(page, top, index));
            top = scrollStep;
        }
        const QImage frame = windowFrameAt(page, top, index);
        state.ResumeTiming();
        const LongShotStitcher::Result result = stitcher.add(frame);
        benchmark::DoNotOptimize(result);
        wrong += result != LongShotStitcher::Result::Grew || stitcher.lastGrowth() != scrollStep;
    }
    state.counters["wrongOverlaps"] = wrong;
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StitchFrameWithScrollBar)->Unit(benchmark::kMillisecond);

// OpenCV's matchTemplate with the previous frame's bottom band, over the
// same frames; the overlap it finds is checked against the true one.
void BM_OpenCvTemplateMatch(benchmark::State &state)
{
    QTemporaryDir dir;
    const int frames = 40;
    const QImage page = makePage(frameHeight + frames * scrollStep);
    const QString raw = dir.filePath(QStringLiteral("page.raw"));
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(page.constBits()), page.sizeInBytes()) != page.sizeInBytes()) {
        state.SkipWithError("cannot write the page");
        return;
    }
    file.close();
    const QString script = QStringLiteral(R"(
import json, sys, time
import numpy as np, cv2
cv2.setNumThreads(1)
path, w, h, fh, step, band = sys.argv[1], *map(int, sys.argv[2:])
page = np.fromfile(path, dtype=np.uint8).reshape(h, w, 4)[:, :, :3]
times, offsets = [], []
prev = np.ascontiguousarray(page[0:fh])
for top in range(step, h - fh + 1, step):
    frame = np.ascontiguousarray(page[top:top + fh])
    t = time.perf_counter()
    found = cv2.matchTemplate(frame, prev[fh - band:fh], cv2.TM_SQDIFF)
    offsets.append(cv2.minMaxLoc(found)[2][1])
    times.append(time.perf_counter() - t)
    prev = frame
print(json.dumps({"times": times, "offsets": offsets}))
)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, raw, QString::number(frameWidth), QString::number(page.height()),
                  QString::number(frameHeight), QString::number(scrollStep),
                  QString::number(LongShotStitcher::bandRows)});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        state.SkipWithError(qPrintable(QStringLiteral("python3-opencv: ")
                                       + QString::fromLocal8Bit(python.readAllStandardError()).right(300)));
        return;
    }
    const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonArray times = out.value(QStringLiteral("times")).toArray();
    const QJsonArray offsets = out.value(QStringLiteral("offsets")).toArray();
    int wrong = 0;
    for (const QJsonValue &offset : offsets)
        wrong += offset.toInt() != frameHeight - LongShotStitcher::bandRows - scrollStep;
    int i = 0;
    for (auto _ : state) {
        state.SetIterationTime(times.at(i % times.size()).toDouble());
        ++i;
    }
    state.counters["wrongOverlaps"] = wrong;
}
BENCHMARK(BM_OpenCvTemplateMatch)->UseManualTime()->Iterations(39)->Unit(benchmark::kMillisecond);

// A shot 20 screens high: every frame stitched as it comes, the picture
// taken out and shown in the preview window. Peak memory above what the
// process held before, beside the size of the picture itself.
void BM_LongShotPeakMemory(benchmark::State &state)
{
    const int rows = screens * frameHeight;
    const QImage page = makePage(rows);
    const double pictureMb = double(frameWidth) * rows * 4 / (1024 * 1024);
    {
        // What the first window of a process loads (fonts, style) is not the shot's.
        PreviewDialog warmUp(page.copy(0, 0, 100, 100), nullptr);
        warmUp.show();
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        resetPeak();
        const long before = statusKb("VmRSS:");
        {
            LongShotStitcher stitcher;
            for (int top = 0; top + frameHeight <= rows; top += scrollStep)
                stitcher.add(frameAt(page, top));
            QImage picture = stitcher.takeResult();
            PreviewDialog preview(picture, nullptr);
            picture = QImage();
            preview.show();
            QCoreApplication::processEvents();
        }
        const long peak = statusKb("VmHWM:");
        state.counters["peakMB"] = double(peak - before) / 1024;
        state.counters["pictureMB"] = pictureMb;
        state.counters["peak/picture"] = (double(peak - before) / 1024) / pictureMb;
    }
}
BENCHMARK(BM_LongShotPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
