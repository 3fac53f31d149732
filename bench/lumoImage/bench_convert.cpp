// Converts a folder of photo-sized JPEGs to 50% at 300 DPI, as JPEG and as
// PNG: this program's parallel and serial runs side by side with
// ImageMagick's mogrify and with vips, when they are installed.
//
// LUMO_BENCH_IMAGES sets the number of images (default 100).

#include "BatchConverter.h"
#include "ImageNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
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

void lumoParallel(benchmark::State &state, const char *type)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = fixture().freshOutput("lumo");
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
    state.counters["images/s"] = benchmark::Counter(double(fixture().files.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void lumoSerial(benchmark::State &state, const char *type)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = fixture().freshOutput("serial");
        const QVector<QString> paths = targets(out, type);
        state.ResumeTiming();
        const auto result = BatchConverter::convertSerially(fixture().files, paths, options(type), QString());
        if (result.failed)
            state.SkipWithError("conversion failed");
    }
    state.counters["images/s"] = benchmark::Counter(double(fixture().files.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void runTool(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        state.SkipWithError(qPrintable(program + " failed"));
}

void mogrify(benchmark::State &state, const char *type)
{
    if (QStandardPaths::findExecutable("mogrify").isEmpty()) {
        state.SkipWithError("mogrify is not installed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = fixture().freshOutput("mogrify");
        state.ResumeTiming();
        QStringList args{"-path", out, "-format", QLatin1String(type), "-resize", "50%",
                         "-units", "PixelsPerInch", "-density", "300"};
        if (qstrcmp(type, "jpg") == 0)
            args << "-quality" << "100";
        runTool(state, "mogrify", args + fixture().files);
    }
    state.counters["images/s"] = benchmark::Counter(double(fixture().files.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

// vips converts one file per command; one command per core runs at once.
void vips(benchmark::State &state, const char *type)
{
    if (QStandardPaths::findExecutable("vips").isEmpty()) {
        state.SkipWithError("vips is not installed");
        return;
    }
    const QString suffix = qstrcmp(type, "jpg") == 0 ? QStringLiteral(".jpg[Q=100]") : QStringLiteral(".png");
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = fixture().freshOutput("vips");
        state.ResumeTiming();
        const QString script = QStringLiteral(
            "ls \"$1\" | xargs -P \"$(nproc)\" -I{} sh -c 'vips resize \"$1/{}\" \"$2/{}$3\" 0.5' _ \"$1\" \"$2\" \"$3\"");
        runTool(state, "sh", {"-c", script, "_", fixture().sources, out, suffix});
    }
    state.counters["images/s"] = benchmark::Counter(double(fixture().files.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(lumoParallel, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(lumoParallel, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(lumoSerial, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(lumoSerial, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(mogrify, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(mogrify, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(vips, jpg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(vips, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
