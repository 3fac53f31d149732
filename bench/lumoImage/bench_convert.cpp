// Converts a folder of 4000 x 3000 photo JPEGs to 50% (2000 x 1500) as JPEG
// (quality 100) and as PNG: this program's parallel and serial runs beside
// vips doing the same work, shrinking each JPEG on load to the same pixels
// and writing the same subsampling and quality, and PNG with the same zlib
// level and row filters (libvips-tools; skipped when vips is not
// installed). Each row also reports the megabytes written, the CPU time
// (of this process, or of the vips processes) and the peak resident memory:
// of this process during the run (its high-water mark, reset before), or of
// all vips processes together (sampled every 2 ms).
//
// LUMO_BENCH_IMAGES sets the number of images (default 100).

#include "BatchConverter.h"
#include "ImageNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <sys/resource.h>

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

// A field of /proc/<pid>/status in kB ("VmHWM", "VmRSS"); 0 when gone.
qint64 statusKb(const QString &pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// CPU seconds, user and system, of this process or of its ended children.
double cpuSeconds(int who)
{
    struct rusage usage;
    if (getrusage(who, &usage) != 0)
        return 0;
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The high-water mark of this process's resident memory starts anew.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double ownPeakMb()
{
    return statusKb(QStringLiteral("self"), "VmHWM:") / 1024.0;
}

// The largest resident memory that a process and all its descendants held
// together, sampled while they run.
class TreePeak
{
public:
    explicit TreePeak(qint64 root)
        : m_thread([this, root] {
            while (!m_stop) {
                m_peakKb = std::max(m_peakKb.load(), treeKb(root));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    ~TreePeak() { stop(); }
    double stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peakKb / 1024.0;
    }

private:
    // Walks the tree through each thread's list of children, which costs
    // far less than reading every process of the machine.
    static qint64 treeKb(qint64 root)
    {
        qint64 kb = 0;
        QVector<qint64> pending{root};
        while (!pending.isEmpty()) {
            const qint64 pid = pending.takeLast();
            kb += statusKb(QString::number(pid), "VmRSS:");
            const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
            for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile children(tasks + '/' + task + QStringLiteral("/children"));
                if (!children.open(QIODevice::ReadOnly))
                    continue;
                for (const QByteArray &child : children.readAll().split(' ')) {
                    if (child.trimmed().toLongLong() > 0)
                        pending.append(child.trimmed().toLongLong());
                }
            }
        }
        return kb;
    }

    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peakKb{0};
    std::thread m_thread;
};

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
// reports the images per second, the megabytes written and the peak memory.
void report(benchmark::State &state, const QString &out, double peakMb, double cpu)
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
    state.counters["peak MB"] = peakMb;
    state.counters["CPU s"] = cpu;
}

void lumoParallel(benchmark::State &state, const char *type)
{
    QString out;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("lumo");
        const QVector<QString> paths = targets(out, type);
        resetPeak();
        cpu = cpuSeconds(RUSAGE_SELF);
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
        cpu = cpuSeconds(RUSAGE_SELF) - cpu;
        if (result.failed)
            state.SkipWithError("conversion failed");
    }
    report(state, out, ownPeakMb(), cpu);
}

void lumoSerial(benchmark::State &state, const char *type)
{
    QString out;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("serial");
        const QVector<QString> paths = targets(out, type);
        resetPeak();
        cpu = cpuSeconds(RUSAGE_SELF);
        state.ResumeTiming();
        const auto result = BatchConverter::convertSerially(fixture().files, paths, options(type), QString());
        cpu = cpuSeconds(RUSAGE_SELF) - cpu;
        if (result.failed)
            state.SkipWithError("conversion failed");
    }
    report(state, out, ownPeakMb(), cpu);
}

// Runs a tool to its end; `peakMb` takes the most its processes held at
// once, `cpu` the CPU time they used.
bool runTool(benchmark::State &state, const QString &program, const QStringList &arguments, double *peakMb,
             double *cpu)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // One thread per vips process, as one image per thread in ours.
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    TreePeak peak(process.processId());
    const bool finished = process.waitForFinished(-1);
    *peakMb = std::max(*peakMb, peak.stop());
    *cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    if (!finished || process.exitCode() != 0) {
        state.SkipWithError(qPrintable(program + " failed"));
        return false;
    }
    return true;
}

// How vips writes the same file as ours: JPEG at quality 100 with 4:2:0
// chroma (vips would keep full chroma at that quality); PNG with zlib's
// usual level, as both do by default, and every row filter tried, as
// libpng does for Qt (vips tries none by default, which writes 26-56 %
// more bytes and takes less time).
QString vipsSuffix(const char *type)
{
    return qstrcmp(type, "jpg") == 0 ? QStringLiteral(".jpg[Q=100,subsample-mode=on]")
                                     : QStringLiteral(".png[compression=6,filter=all]");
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
    double peakMb = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("vips");
        state.ResumeTiming();
        const QString script = QStringLiteral(
            "ls \"$1\" | xargs -P \"$(nproc)\" -I{} "
            "vips thumbnail \"$1/{}\" \"$2/{}$3\" 2000 --height 1500 --size down");
        if (!runTool(state, "sh", {"-c", script, "_", fixture().sources, out, vipsSuffix(type)}, &peakMb, &cpu))
            return;
    }
    report(state, out, peakMb, cpu);
}

// One vipsthumbnail process for all images, one after another.
void vipsSerial(benchmark::State &state, const char *type)
{
    if (!haveVips(state))
        return;
    QString out;
    double peakMb = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        out = fixture().freshOutput("vips-serial");
        state.ResumeTiming();
        if (!runTool(state, "vipsthumbnail",
                     QStringList{"--size", "2000x1500>", "-o", out + "/%s" + vipsSuffix(type)} + fixture().files,
                     &peakMb, &cpu))
            return;
    }
    report(state, out, peakMb, cpu);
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
