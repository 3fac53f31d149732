// Speed and peak memory of the notepad on large files, each beside a
// command-line tool doing the same job as the floor:
//   opening a 50 MB GBK file in the shown window until the program is idle
//                                                       vs  iconv -f GBK -t UTF-8
//   replace-all of 100,000 matches                      vs  sed s/old/new/g
// While the file comes in, keys are sent to the editor from another thread;
// the longest wait for one to be handled is reported (one frame is 16 ms).
// Run by hand on a display: scripts/with-xvfb.sh build/bench/bench_notepad
// (without one it uses the offscreen platform). iconv's memory is its own,
// as GNU time reports it for the process it starts (Debian's "time", one of
// the tools in scripts/bench-packages.txt).
#include "MainWindow.h"
#include "MainWindowForm.h"
#include "myTextEdit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
QString workDir()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/lumolumonote-bench");
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString gbkFile()
{
    const QString path = workDir() + QStringLiteral("/big-gbk.txt");
    if (QFile::exists(path))
        return path;
    const QString line = QStringLiteral("Line of the lesson plan 第%1课：分数的加法和减法，同学们请认真完成练习。\r\n");
    QByteArray bytes;
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    for (int i = 0; bytes.size() < 50 * 1024 * 1024; ++i)
        bytes += gbk->fromUnicode(line.arg(i));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QString matchesText()
{
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("the old word and more text around it %1\n").arg(i);
    return text;
}

QString matchesFile()
{
    const QString path = workDir() + QStringLiteral("/matches.txt");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(matchesText().toUtf8());
    return path;
}

long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Runs a command to its end with its output thrown away.
void runTool(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}
} // namespace

// A key as the X server would deliver it, stamped when it was sent.
class ProbeKey : public QKeyEvent
{
public:
    ProbeKey(QEvent::Type type, qint64 sentNs)
        : QKeyEvent(type, Qt::Key_Down, Qt::NoModifier), sentNs(sentNs)
    {
    }
    const qint64 sentNs;
};

// Sends keys to the editor from a thread of its own, at moments unrelated
// to what the window is doing: each 2 to 7 ms after the last was handled,
// as a quick typist's would come. Keeps the longest time one waited.
class KeyProbe : public QObject
{
public:
    explicit KeyProbe(QWidget *target) : m_target(target)
    {
        m_clock.start();
        target->installEventFilter(this);
        m_sender = std::thread([this] {
            unsigned pause = 2;
            while (!m_stop) {
                if (!m_pending) {
                    m_pending = true;
                    const qint64 now = m_clock.nsecsElapsed();
                    QCoreApplication::postEvent(m_target, new ProbeKey(QEvent::KeyPress, now));
                    QCoreApplication::postEvent(m_target, new ProbeKey(QEvent::KeyRelease, now));
                }
                while (m_pending && !m_stop)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                pause = pause % 6 + 2;
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            }
        });
    }
    ~KeyProbe() override
    {
        m_stop = true;
        m_sender.join();
        QCoreApplication::removePostedEvents(m_target, QEvent::KeyPress);
        QCoreApplication::removePostedEvents(m_target, QEvent::KeyRelease);
        m_target->removeEventFilter(this);
    }
    qint64 longestNs = 0;
    int answered = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            if (auto *key = dynamic_cast<ProbeKey *>(e)) {
                longestNs = std::max(longestNs, m_clock.nsecsElapsed() - key->sentNs);
                ++answered;
                m_pending = false;
            }
        }
        return false;
    }

private:
    QWidget *m_target;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pending{false};
    std::thread m_sender;
};

static void BM_OpenGbk50MB(benchmark::State &state)
{
    const QString path = gbkFile();
    long peak = 0;
    double shownMs = 0, longestKeyMs = 0;
    int keys = 0;
    for (auto _ : state) {
        MainWindow w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            state.SkipWithError("the window was not shown");
        // Key handling's one-time set-up belongs to the first key of any
        // window, not to the file: one key before it is opened.
        QTest::keyClick(w.form()->textEdit, Qt::Key_Down);
        QCoreApplication::processEvents();
        const long before = peakRssKb();
        resetPeakRss();

        QElapsedTimer clock;
        clock.start();
        w.loadFile(path);
        QCoreApplication::processEvents(); // the first screen is painted
        shownMs = clock.nsecsElapsed() / 1e6;

        // Until the event loop has nothing left to do, with keys coming in.
        auto probe = std::make_unique<KeyProbe>(w.form()->textEdit);
        QEventLoop loop;
        QTimer idleCheck;
        idleCheck.setSingleShot(true);
        QObject::connect(&idleCheck, &QTimer::timeout, &loop, &QEventLoop::quit);
        qint64 idleAt = 0;
        auto *dispatcher = QAbstractEventDispatcher::instance();
        const auto watch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (w.isLoading())
                idleAt = 0;
            else if (!idleAt)
                idleAt = clock.nsecsElapsed();
            if (!w.isLoading() && !idleCheck.isActive())
                idleCheck.start(200);
        });
        loop.exec();
        QObject::disconnect(watch);
        state.SetIterationTime(idleAt / 1e9);
        longestKeyMs = std::max(longestKeyMs, probe->longestNs / 1e6);
        keys = probe->answered;
        probe.reset();
        peak = std::max(peak, peakRssKb() - before);
        benchmark::DoNotOptimize(w.form()->textEdit->document()->characterCount());
    }
    state.counters["shown_ms"] = shownMs;
    state.counters["longest_key_wait_ms"] = longestKeyMs;
    state.counters["keys_answered"] = keys;
    state.counters["peak_MB_over_start"] = double(peak) / 1024.0;
}
BENCHMARK(BM_OpenGbk50MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

static void BM_IconvGbk50MB(benchmark::State &state)
{
    const QString gnuTime = QStringLiteral("/usr/bin/time");
    if (!QFileInfo(gnuTime).isExecutable()) {
        state.SkipWithError("GNU time (/usr/bin/time) is missing; install the benchmark tools with: "
                            "sh scripts/install-deps.sh scripts/bench-packages.txt (Debian package \"time\")");
        return;
    }
    const QString path = gbkFile();
    long peakKb = 0;
    for (auto _ : state) {
        QProcess time;
        time.setStandardOutputFile(QProcess::nullDevice());
        time.start(gnuTime, {"-f", "%M", "iconv", "-f", "GBK", "-t", "UTF-8", path});
        time.waitForFinished(-1);
        if (time.exitStatus() != QProcess::NormalExit || time.exitCode() != 0) {
            state.SkipWithError("iconv under GNU time failed");
            break;
        }
        peakKb = std::max(peakKb, time.readAllStandardError().trimmed().split('\n').last().toLong());
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_IconvGbk50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_ReplaceAll100k(benchmark::State &state)
{
    const QString text = matchesText();
    for (auto _ : state) {
        state.PauseTiming();
        MainWindow w;
        w.form()->textEdit->setPlainText(text);
        state.ResumeTiming();
        w.replaceInEditor(QStringLiteral("old"), QStringLiteral("new"), 2);
    }
}
BENCHMARK(BM_ReplaceAll100k)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Sed100k(benchmark::State &state)
{
    const std::string path = matchesFile().toStdString();
    for (auto _ : state)
        runTool({"sed", "s/old/new/g", path});
}
BENCHMARK(BM_Sed100k)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
