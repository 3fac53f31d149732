// Converts a folder of 4000 x 3000 photo JPEGs to 50% (2000 x 1500) as JPEG
// (quality 100) and as PNG: this program's parallel and serial runs beside
// vips doing the same work, shrinking each JPEG on load to the same pixels
// and writing the same subsampling and quality (libvips-tools; skipped
// when vips is not installed). Each row also reports the megabytes written.
//
// LUMO_BENCH_IMAGES sets the number of images (default 100).

#include "BatchConverter.h"
#include "ImageNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;
const QSize halfSize(photoWidth / 2, photoHeight / 2);

// Textured like a photo: smooth light, edges at many angles, fine noise.
QImage photo(int seed)
{
    QImage image(photoWidth, photoHeight, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    const double fx = 0.002 + seed * 0.0001, fy = 0.003;
    for (int y = 0; y < photoHeight; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < photoWidth; ++x) {
            const double wave = std::sin(x * fx + std::cos(y * fy) * 3.0) * 60.0;
            const int noise = int(random.bounded(48)) - 24;
            const int stripe = ((x + y / 3) / (17 + seed % 5)) % 2 ? 30 : -30;
            line[x] = qRgb(qBound(0, 120 + int(wave) + noise + stripe, 255),
                           qBound(0, 90 + (y * 120 / photoHeight) + noise, 255),
                           qBound(0, 140 - int(wave) / 2 + noise - stripe, 255));
        }
    }
    return image;
}

struct Fixture
{
    QTemporaryDir dir;
    QString sources;
    QStringList files;

    Fixture()
    {
        const int count = qEnvironmentVariableIsSet("LUMO_BENCH_IMAGES")
                              ? qEnvironmentVariableIntValue("LUMO_BENCH_IMAGES")
                              : 100;
        sources = dir.filePath("src");
        QDir().mkpath(sources);
        for (int i = 0; i < count; ++i)
            files << QStringLiteral("%1/photo%2.jpg").arg(sources).arg(i, 3, 10, QLatin1Char('0'));
        QThreadPool pool;
        for (int i = 0; i < count; ++i)
            pool.start(QRunnable::create([this, i] { photo(i).save(files.at(i), "jpeg", 92); }));
        pool.waitForDone();
    }

    QString freshOutput(const QString &name) const
    {
        const QString out = dir.filePath(name);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return out;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

ConvertOptions options(const char *type)
{
    ConvertOptions o;
    o.imageType = QLatin1String(type);
    o.dpiValue = 300;
    o.scaleRatio = 0.5;
    return o;
}

QVector<QString> targets(const QString &out, const char *type)
{
    const QVector<QString> names = ImageNaming::targetNames(fixture().files, false, {}, {});
    return ImageNaming::uniquePaths(out + "/", names, QLatin1String(type),
                                    [](const QString &p) { return QFileInfo::exists(p); });
}

// After a run: every source has its output, each of the same pixel size;
// reports the images per second and the megabytes written.
void report(benchmark::State &state, const QString &out)
{
    qint64 bytes = 0;
    int count = 0;
    QDirIterator it(out, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        bytes += QFileInfo(path).size();
        if (QImageReader(path).size() != halfSize) {
            state.SkipWithError(qPrintable(path + " is not 2000 x 1500"));
            return;
        }
        ++count;
    }
    if (count != fixture().files.size()) {
        state.SkipWithError("an output is missing");
        return;
    }
    state.counters["images/s"] = benchmark::Counter(double(count) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["MB written"] = double(bytes) / 1e6;
}

void lumoParallel(benchmark::State &state, const char *type)
{
    QString out;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("lumo");
        const QVector<QString> paths = targets(out, type);
        state.ResumeTiming();
        BatchConverter batch;
        QEventLoop loop;
        BatchConverter::Result result;
        QObject::connect(&batch, &BatchConverter::finished, &loop, [&](const BatchConverter::Result &r) {
            result = r;
            loop.quit();
        });
        batch.start(fixture().files, paths, options(type), QString());
        loop.exec();
        if (result.failed)
            state.SkipWithError("conversion failed");
    }
    report(state, out);
}

void lumoSerial(benchmark::State &state, const char *type)
{
    QString out;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("serial");
        const QVector<QString> paths = targets(out, type);
        state.ResumeTiming();
        const auto result = BatchConverter::convertSerially(fixture().files, paths, options(type), QString());
        if (result.failed)
            state.SkipWithError("conversion failed");
    }
    report(state, out);
}

bool runTool(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // One thread per vips process, as one image per thread in ours.
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        state.SkipWithError(qPrintable(program + " failed"));
        return false;
    }
    return true;
}

// How vips writes the same file as ours: JPEG at quality 100 with 4:2:0
// chroma (vips would keep full chroma at that quality), PNG with zlib's
// usual level.
QString vipsSuffix(const char *type)
{
    return qstrcmp(type, "jpg") == 0 ? QStringLiteral(".jpg[Q=100,subsample-mode=on]") : QStringLiteral(".png");
}

bool haveVips(benchmark::State &state)
{
    if (!QStandardPaths::findExecutable("vips").isEmpty()
        && !QStandardPaths::findExecutable("vipsthumbnail").isEmpty())
        return true;
    state.SkipWithError("vips is not installed (libvips-tools)");
    return false;
}

// One `vips thumbnail` per image, as many at once as there are cores: the
// JPEG is shrunk by 2 while it is decoded, which gives the 2000 x 1500
// pixels directly.
void vipsParallel(benchmark::State &state, const char *type)
{
    if (!haveVips(state))
        return;
    QString out;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("vips");
        state.ResumeTiming();
        const QString script = QStringLiteral(
            "ls \"$1\" | xargs -P \"$(nproc)\" -I{} "
            "vips thumbnail \"$1/{}\" \"$2/{}$3\" 2000 --height 1500 --size down");
        if (!runTool(state, "sh", {"-c", script, "_", fixture().sources, out, vipsSuffix(type)}))
            return;
    }
    report(state, out);
}

// One vipsthumbnail process for all images, one after another.
void vipsSerial(benchmark::State &state, const char *type)
{
    if (!haveVips(state))
        return;
    QString out;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("vips-serial");
        state.ResumeTiming();
        if (!runTool(state, "vipsthumbnail",
                     QStringList{"--size", "2000x1500>", "-o", out + "/%s" + vipsSuffix(type)} + fixture().files))
            return;
    }
    report(state, out);
}

} // namespace

BENCHMARK_CAPTURE(lumoParallel, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(vipsParallel, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(lumoParallel, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(vipsParallel, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(lumoSerial, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(vipsSerial, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(lumoSerial, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(vipsSerial, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
