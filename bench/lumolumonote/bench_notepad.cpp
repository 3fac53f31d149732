// Speed and peak memory of the notepad on large files, each beside a
// command-line tool doing the same job as the floor:
//   opening a 50 MB GBK file until the editor holds it  vs  iconv -f GBK -t UTF-8
//   replace-all of 100,000 matches                      vs  sed s/old/new/g
// Run by hand: build/bench/bench_notepad (offscreen by default).
#include "MainWindow.h"
#include "MainWindowForm.h"
#include "myTextEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

// Runs a command with its output thrown away; returns its peak RSS in kB.
long runTool(std::vector<std::string> args)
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
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}
} // namespace

static void BM_OpenGbk50MB(benchmark::State &state)
{
    const QString path = gbkFile();
    long peak = 0;
    for (auto _ : state) {
        MainWindow w;
        const long before = peakRssKb();
        resetPeakRss();
        w.loadFile(path);
        benchmark::DoNotOptimize(w.form()->textEdit->document()->characterCount());
        peak = std::max(peak, peakRssKb() - before);
    }
    state.counters["peak_MB_over_start"] = double(peak) / 1024.0;
}
BENCHMARK(BM_OpenGbk50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_IconvGbk50MB(benchmark::State &state)
{
    const std::string path = gbkFile().toStdString();
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, runTool({"iconv", "-f", "GBK", "-t", "UTF-8", path}));
    state.counters["peak_MB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_IconvGbk50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
