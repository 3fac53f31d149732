// Speed of the notepad where a teacher waits, each beside a peer or a floor
// in the same run, every time counted from the start of the program's
// process, on the X server:
//   a 50 MB GBK file (lines of varied lesson text), window shown and idle
//     (the whole text in)                vs  featherpad, mousepad; iconv
//   the longest wait for a key at any moment while it comes in, keys sent
//     through the X server (XTest) to the focused window
//   a line with no place to break (1 MB then a short line; 5 MB): window
//     shown, idle, and the CPU one key typed into the line costs  vs  mousepad
//   replace-all of 100,000 matches in the window    vs  sed s/old/new/g
// and, as floors within Qt, the two costs that no window can go below: the
// 50 MB text put into one QTextDocument on one thread (its blocks are made
// one after another) and the same replace-all in a document no view shows.
// "Idle" is the moment after which the process uses no more than a blinking
// caret does for half a second; the programs are measured alike, by their
// CPU time read from /proc.
// Run on a display of its own: scripts/with-xvfb.sh build/bench/bench_notepad
// (featherpad, mousepad and GNU time: scripts/bench-packages.txt). Each
// peer that is missing is reported as skipped.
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
#include <QPlainTextDocumentLayout>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Names Qt uses too.
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef None
#undef Bool
#undef Status
#undef Unsorted

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

qint64 nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QString workDir()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/lumolumonote-bench");
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void writeOnce(const QString &path, const std::function<QByteArray()> &make)
{
    if (QFileInfo(path).size() > 0)
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(make());
}

// 50 MB of GBK text whose lines differ in words and length, as a teacher's
// collected lesson plans do.
QString gbkFile()
{
    const QString path = workDir() + QStringLiteral("/lessons-gbk.txt");
    writeOnce(path, [] {
        const QStringList words = {"分数", "加法", "lesson", "减法", "同学们", "exercise", "plan", "认真",
                                   "完成", "练习", "page", "第一单元", "复习", "homework", "课堂", "老师"};
        QRandomGenerator random(7);
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        QByteArray bytes;
        bytes.reserve(51 * 1024 * 1024);
        for (int i = 0; bytes.size() < 50 * 1024 * 1024; ++i) {
            QString line = QString::number(i);
            for (int w = random.bounded(2, 15); w > 0; --w)
                line += QLatin1Char(' ') + words.at(random.bounded(words.size()));
            bytes += gbk->fromUnicode(line + QStringLiteral("。\r\n"));
        }
        return bytes;
    });
    return path;
}

QString longLineFile(int megabytes, bool shortAfter)
{
    const QString path = workDir() + QStringLiteral("/line-%1mb%2.txt").arg(megabytes).arg(shortAfter ? "-short" : "");
    writeOnce(path, [=] {
        QByteArray bytes(megabytes * 1024 * 1024, 'x');
        if (shortAfter)
            bytes += "\nshort";
        return bytes;
    });
    return path;
}

QString matchesText()
{
    QString text;
    QRandomGenerator random(3);
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("line %1: the old word, then %2 more of the text around it\n")
                    .arg(i)
                    .arg(random.bounded(1000));
    return text;
}

// ------------------------------------------------------------ processes

// A program of its own, with its output thrown away (or read, `readFd`).
struct Started
{
    pid_t pid = 0;
    qint64 startNs = 0;
    int readFd = -1;
};

Started spawn(const QStringList &arguments, bool readOutput = false)
{
    std::vector<std::string> args;
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (readOutput && ::pipe2(pipeFds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Started s;
    s.startNs = nowNs();
    if (posix_spawnp(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        s.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    s.readFd = pipeFds[0];
    return s;
}

void end(Started &s)
{
    if (s.pid > 0) {
        ::kill(s.pid, SIGKILL);
        int status = 0;
        ::waitpid(s.pid, &status, 0);
    }
    if (s.readFd >= 0)
        ::close(s.readFd);
    s = Started();
}

bool onPath(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The CPU time of all threads of a process, in nanoseconds.
qint64 cpuNs(pid_t pid)
{
    qint64 total = 0;
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = ::opendir(taskDir.c_str());
    if (!dir)
        return -1;
    while (dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        FILE *f = std::fopen((taskDir + '/' + entry->d_name + "/schedstat").c_str(), "r");
        if (!f)
            continue;
        long long ns = 0;
        if (std::fscanf(f, "%lld", &ns) == 1)
            total += ns;
        std::fclose(f);
    }
    ::closedir(dir);
    return total;
}

long peakRssKb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// ------------------------------------------------------------ X server

class X
{
public:
    X() : m_display(XOpenDisplay(nullptr)) {}
    ~X()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display; }

    // The viewable top-level window of process `pid` (a child of the root,
    // or of a window manager's frame), 0 for none yet.
    Window windowOf(pid_t pid)
    {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        return find(DefaultRootWindow(m_display), pid, pidAtom, 0);
    }

    void focus(Window w)
    {
        XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }

private:
    Window find(Window parent, pid_t pid, Atom pidAtom, int depth)
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root, &up, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = count; i-- > 0 && !found;) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type;
            int format;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &data) == Success && data) {
                if (items == 1 && pid_t(*reinterpret_cast<unsigned long *>(data)) == pid
                    && attributes.width > 100)
                    found = children[i];
                XFree(data);
            }
            if (!found && depth < 1)
                found = find(children[i], pid, pidAtom, depth + 1);
        }
        if (children)
            XFree(children);
        return found;
    }

    Display *m_display;
};

// Watches a started program: when its window is viewable, and when it has
// gone idle.
struct Watch
{
    qint64 shownNs = -1;  // from the process start
    qint64 idleNs = -1;   // from the process start
    long peakKb = 0;
    Window window = 0;
};

constexpr qint64 sampleNs = 10 * 1000 * 1000;
// A caret's blink costs well under this per sample; work does not.
constexpr qint64 busyNsPerSample = 2 * 1000 * 1000;
constexpr qint64 quietNs = 500 * 1000 * 1000;

// Samples until the program has been quiet for `quietNs` after its window
// showed (or `limitNs` passed); `afterNs` is the moment to count idleness
// from (the start, or a key sent).
bool watchUntilIdle(X &x, const Started &s, Watch *watch, qint64 limitNs, qint64 afterNs = 0)
{
    qint64 lastCpu = cpuNs(s.pid);
    qint64 lastBusy = afterNs ? afterNs : s.startNs;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(sampleNs));
        const qint64 now = nowNs();
        const qint64 cpu = cpuNs(s.pid);
        if (cpu < 0)
            return false; // ended
        if (cpu - lastCpu > busyNsPerSample)
            lastBusy = now;
        lastCpu = cpu;
        if (watch->shownNs < 0) {
            watch->window = x.windowOf(s.pid);
            if (watch->window)
                watch->shownNs = now - s.startNs;
        }
        if (watch->shownNs >= 0 && now - lastBusy > quietNs) {
            watch->idleNs = lastBusy - s.startNs;
            watch->peakKb = peakRssKb(s.pid);
            return true;
        }
        if (now - s.startNs > limitNs)
            return false;
    }
}

QStringList commandFor(const std::string &program, const QString &file, bool gbk)
{
    if (program == "lumolumonote")
        return {QStringLiteral(LUMO_NOTEPAD), file};
    if (program == "featherpad")
        return {QStringLiteral("featherpad"), QStringLiteral("--standalone"), file};
    // mousepad asks for the codec of a file that is not UTF-8.
    if (gbk)
        return {QStringLiteral("mousepad"), QStringLiteral("--encoding=GBK"), file};
    return {QStringLiteral("mousepad"), file};
}

void openFile(benchmark::State &state, const std::string &program, const QString &file, bool gbk,
              bool typeIntoLine)
{
    if (program != "lumolumonote" && !onPath(QString::fromStdString(program))) {
        state.SkipWithError((program + " is missing: sh scripts/install-deps.sh scripts/bench-packages.txt").c_str());
        return;
    }
    X x;
    if (!x.ok()) {
        state.SkipWithError("no X display: run under scripts/with-xvfb.sh");
        return;
    }
    std::vector<double> shown, idle, keyCpu, peak;
    for (auto _ : state) {
        Started s = spawn(commandFor(program, file, gbk));
        Watch watch;
        const bool ok = watchUntilIdle(x, s, &watch, qint64(300) * 1000 * 1000 * 1000);
        if (ok && typeIntoLine) {
            // One key into the long line, once all is quiet: the CPU it costs.
            x.focus(watch.window);
            const qint64 before = cpuNs(s.pid);
            const qint64 sent = nowNs();
            x.key(XK_End);
            x.key(XK_a);
            Watch afterKey = watch;
            watchUntilIdle(x, s, &afterKey, qint64(300) * 1000 * 1000 * 1000, sent);
            keyCpu.push_back((cpuNs(s.pid) - before) / 1e6);
        }
        end(s);
        if (!ok) {
            state.SkipWithError("the program did not show its window and go idle within 300 s");
            break;
        }
        state.SetIterationTime(watch.idleNs / 1e9);
        shown.push_back(watch.shownNs / 1e6);
        idle.push_back(watch.idleNs / 1e6);
        peak.push_back(watch.peakKb / 1024.0);
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["shown_ms"] = median(shown);
    state.counters["idle_ms"] = median(idle);
    state.counters["peak_MB"] = median(peak);
    if (typeIntoLine)
        state.counters["key_cpu_ms"] = median(keyCpu);
}

} // namespace

// ------------------------------------------------------------ 50 MB GBK

static void BM_Open50MbGbk(benchmark::State &state, const std::string &program)
{
    openFile(state, program, gbkFile(), true, false);
}
BENCHMARK_CAPTURE(BM_Open50MbGbk, lumolumonote, std::string("lumolumonote"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Open50MbGbk, featherpad, std::string("featherpad"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Open50MbGbk, mousepad, std::string("mousepad"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The 50 MB text, decoded beforehand, put into one document on one thread,
// as the notepad's worker does: the floor of "idle" within Qt.
static void BM_SetPlainText50MbGbk(benchmark::State &state)
{
    QFile file(gbkFile());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the 50 MB file");
        return;
    }
    const QString text = QTextCodec::codecForName("GB18030")->toUnicode(file.readAll());
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDocumentLayout(new QPlainTextDocumentLayout(doc.get()));
        doc->setUndoRedoEnabled(false);
        doc->setPlainText(text);
        state.PauseTiming(); // not the freeing
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetPlainText50MbGbk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_Iconv50MbGbk(benchmark::State &state)
{
    const QString gnuTime = QStringLiteral("/usr/bin/time");
    if (!QFileInfo(gnuTime).isExecutable()) {
        state.SkipWithError("GNU time (/usr/bin/time) is missing: sh scripts/install-deps.sh scripts/bench-packages.txt");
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
BENCHMARK(BM_Iconv50MbGbk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The notepad's window as the program makes it (main.cpp), in a process of
// its own that notes when each key reaches the editor. The benchmark sends
// the keys through the X server from the moment the window shows until the
// whole file is in, each 2 to 7 ms after the last arrived, and reads
// "shown", "key" and "idle" lines with the moments (CLOCK_MONOTONIC).
namespace {
int runProbedNotepad(const QString &file)
{
    int argc = 1;
    char name[] = "lumolumonote";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    MainWindow window;
    QObject::connect(&window, &MainWindow::exitRequested, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    window.openFromArgument(file);
    window.show();

    struct Probe : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Shift
                && !static_cast<QKeyEvent *>(e)->isAutoRepeat())
                std::printf("key %lld\n", static_cast<long long>(nowNs()));
            std::fflush(stdout);
            return false;
        }
    } probe;
    app.installEventFilter(&probe);
    bool shown = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window, [&] {
        if (!shown && window.isVisible()) {
            shown = true;
            std::printf("shown %lld\n", static_cast<long long>(nowNs()));
        }
        static bool idle = false;
        if (!idle && shown && !window.isLoading()) {
            idle = true;
            std::printf("idle %lld\n", static_cast<long long>(nowNs()));
        }
        std::fflush(stdout);
    });
    return app.exec();
}

// Reads one line from `fd` within `timeoutMs`; empty on time-out.
QByteArray readLine(int fd, QByteArray *buffer, int timeoutMs)
{
    const qint64 until = nowNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        const int nl = buffer->indexOf('\n');
        if (nl >= 0) {
            const QByteArray line = buffer->left(nl);
            buffer->remove(0, nl + 1);
            return line;
        }
        const qint64 left = (until - nowNs()) / 1000000;
        if (left <= 0)
            return QByteArray();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return QByteArray();
        buffer->append(chunk, int(n));
    }
}
} // namespace

static void BM_KeysWhile50MbGbkComesIn(benchmark::State &state)
{
    X x;
    if (!x.ok()) {
        state.SkipWithError("no X display: run under scripts/with-xvfb.sh");
        return;
    }
    const QString file = gbkFile();
    double longestMs = 0, shownMs = 0, idleMs = 0;
    int answered = 0, over50 = 0;
    for (auto _ : state) {
        Started s = spawn({QCoreApplication::applicationFilePath(), QStringLiteral("--probed-notepad"), file}, true);
        QByteArray buffer;
        qint64 shownAt = 0, idleAt = 0;
        Window window = 0;
        while (!shownAt) {
            const QByteArray line = readLine(s.readFd, &buffer, 60000);
            if (line.isEmpty())
                break;
            if (line.startsWith("shown "))
                shownAt = line.mid(6).toLongLong();
            if (line.startsWith("idle "))
                idleAt = line.mid(5).toLongLong();
        }
        while (shownAt && !(window = x.windowOf(s.pid)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!window) {
            end(s);
            state.SkipWithError("the notepad did not show its window");
            break;
        }
        x.focus(window);
        qint64 longest = 0;
        int keys = 0;
        QRandomGenerator random(1);
        // Until the whole file is in, and a little past it.
        while (!idleAt || nowNs() < idleAt + 200 * 1000000) {
            const qint64 sent = nowNs();
            x.key(XK_Shift_L);
            qint64 arrived = 0;
            while (!arrived) {
                const QByteArray line = readLine(s.readFd, &buffer, 60000);
                if (line.isEmpty())
                    break;
                if (line.startsWith("key "))
                    arrived = line.mid(4).toLongLong();
                else if (line.startsWith("idle "))
                    idleAt = line.mid(5).toLongLong();
            }
            if (!arrived)
                break;
            longest = std::max(longest, arrived - sent);
            over50 += arrived - sent > 50 * 1000000;
            ++keys;
            std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(2, 8)));
        }
        const qint64 startNs = s.startNs;
        end(s);
        state.SetIterationTime((idleAt - startNs) / 1e9);
        longestMs = std::max(longestMs, longest / 1e6);
        shownMs = (shownAt - startNs) / 1e6;
        idleMs = (idleAt - startNs) / 1e6;
        answered = keys;
    }
    state.counters["shown_ms"] = shownMs;
    state.counters["idle_ms"] = idleMs;
    state.counters["longest_key_wait_ms"] = longestMs;
    state.counters["keys_answered"] = answered;
    // Over all iterations: keys that waited longer than 50 ms.
    state.counters["keys_over_50ms"] = over50;
}
BENCHMARK(BM_KeysWhile50MbGbkComesIn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ------------------------------------------------------------ long lines

static void BM_LongLine(benchmark::State &state, const std::string &program, int megabytes, bool shortAfter)
{
    openFile(state, program, longLineFile(megabytes, shortAfter), false, true);
}
BENCHMARK_CAPTURE(BM_LongLine, lumolumonote_1MB_then_short, std::string("lumolumonote"), 1, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LongLine, mousepad_1MB_then_short, std::string("mousepad"), 1, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LongLine, lumolumonote_5MB, std::string("lumolumonote"), 5, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LongLine, mousepad_5MB, std::string("mousepad"), 5, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ------------------------------------------------------------ replace all

static void BM_ReplaceAll100k(benchmark::State &state)
{
    const QString text = matchesText();
    for (auto _ : state) {
        state.PauseTiming();
        MainWindow w;
        w.show();
        w.form()->textEdit->setPlainText(text);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.replaceInEditor(QStringLiteral("old"), QStringLiteral("new"), 2);
        // Until the window has shown the result.
        w.form()->textEdit->viewport()->repaint();
        state.PauseTiming();
        if (w.form()->textEdit->document()->characterCount() != text.size() + 1)
            state.SkipWithError("the replacement changed the text's length");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAll100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same replacements in a bare document: what the text's own structure
// costs per replaced match.
static void BM_ReplaceAll100kBareDocument(benchmark::State &state)
{
    const QString text = matchesText();
    for (auto _ : state) {
        state.PauseTiming();
        QTextDocument doc;
        doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
        doc.setPlainText(text);
        state.ResumeTiming();
        MainWindow::replaceAll(&doc, QStringLiteral("old"), QStringLiteral("new"));
    }
}
BENCHMARK(BM_ReplaceAll100kBareDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_Sed100k(benchmark::State &state)
{
    const QString path = workDir() + QStringLiteral("/matches.txt");
    writeOnce(path, [] { return matchesText().toUtf8(); });
    for (auto _ : state) {
        Started s = spawn({QStringLiteral("sed"), QStringLiteral("s/old/new/g"), path});
        int status = 0;
        ::waitpid(s.pid, &status, 0);
    }
}
BENCHMARK(BM_Sed100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--probed-notepad") == 0)
        return runProbedNotepad(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
