// How closely the big cursor follows the pointer, and what the windows that
// ride with the pointer cost, measured from outside their process:
//
// - BM_BigCursorFollow: 2,000 XTest relative moves at a given rate; for each
//   move, the time until the X server has the big cursor's window at the
//   place that move asks for (or a later one), and the CPU the big cursor's
//   process used.
// - BM_UnclutterFollow: unclutter-xfixes (which listens to the same raw
//   XInput2 motion and hides the arrow with XFixes) under the same moves: its
//   CPU.
// - BM_MagnifierCpu / BM_XzoomCpu: the CPU of the magnifier, 300 x 150 at
//   zoom 2, at a refresh time, beside xzoom at the same size and zoom with its
//   nearest built-in delays (it offers 200, 100, 50, 10 and 0 ms).
//
// Run on a display of its own: scripts/with-xvfb.sh build/bench/bench_cursor

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A program started for the measurement, ended with SIGTERM.
class Program
{
public:
    explicit Program(const std::vector<std::string> &arguments, bool readOutput = false)
    {
        int fds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (readOutput && ::pipe(fds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
        }
        std::vector<char *> argv;
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (fds[1] >= 0)
            ::close(fds[1]);
        m_output = fds[0];
    }
    ~Program()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    pid_t pid() const { return m_pid; }

    // Waits for it to end by itself.
    void finish()
    {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The first line it prints, waiting up to `timeoutMs`.
    std::string firstLine(int timeoutMs)
    {
        std::string line;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            pollfd fd{m_output, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char c = 0;
            if (::read(m_output, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return std::string();
    }

    // User and system CPU time used so far, in seconds.
    double cpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0;
        unsigned long long stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15) {
                stime = std::stoull(field);
                break;
            }
        }
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

struct Placement
{
    Clock::time_point when;
    int diagonal; // x + y of the window's top-left corner
};

// Sends the motion script on its own connection while reading where the X
// server puts `window` (none: only the moves).
class MotionScript
{
public:
    explicit MotionScript(Window window)
        : m_display(XOpenDisplay(nullptr))
        , m_window(window)
    {
        if (m_display && m_window)
            XSelectInput(m_display, m_window, StructureNotifyMask);
        XSync(m_display, False);
    }
    ~MotionScript()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool ok() const { return m_display != nullptr; }

    void moveTo(int x, int y)
    {
        XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XSync(m_display, False);
    }

    // `count` moves of one pixel, right and down by turns, one every
    // `interval`; returns when each was sent, and gathers the placements
    // until `settle` after the last.
    std::vector<Clock::time_point> run(int count, std::chrono::nanoseconds interval,
                                       std::chrono::milliseconds settle)
    {
        std::vector<Clock::time_point> sent;
        sent.reserve(count);
        auto next = Clock::now();
        for (int i = 0; i < count; ++i) {
            waitUntil(next);
            XTestFakeRelativeMotionEvent(m_display, i % 2 ? 0 : 1, i % 2 ? 1 : 0, CurrentTime);
            XFlush(m_display);
            sent.push_back(Clock::now());
            next += interval;
        }
        waitUntil(Clock::now() + settle);
        return sent;
    }

    const std::vector<Placement> &placements() const { return m_placements; }

private:
    void readEvents()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == m_window)
                m_placements.push_back({Clock::now(), event.xconfigure.x + event.xconfigure.y});
        }
    }

    void waitUntil(Clock::time_point deadline)
    {
        for (;;) {
            readEvents();
            const auto now = Clock::now();
            if (now >= deadline)
                return;
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
            timespec timeout{time_t(left.count() / 1000000000), long(left.count() % 1000000000)};
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::ppoll(&fd, 1, &timeout, nullptr);
        }
    }

    Display *m_display;
    Window m_window;
    std::vector<Placement> m_placements;
};

std::string follower()
{
    return CURSOR_FOLLOWER;
}

constexpr int moves = 2000;
const int startX = 200;
const int startY = 40;

std::chrono::nanoseconds intervalFor(int hertz)
{
    return std::chrono::nanoseconds(1000000000LL / hertz);
}

void BM_BigCursorFollow(benchmark::State &state)
{
    const int hertz = int(state.range(0));
    for (auto _ : state) {
        MotionScript warm(0);
        warm.moveTo(startX, startY);
        Program cursor({follower(), "big-cursor"}, true);
        const std::string id = cursor.firstLine(20000);
        if (id.empty()) {
            state.SkipWithError("the big cursor did not start");
            return;
        }
        const Window window = Window(std::stoull(id));
        MotionScript script(window);
        // One move to start the window following, then the measured ones.
        script.run(1, intervalFor(hertz), std::chrono::milliseconds(300));
        const int base = startX + startY + 1;
        const std::size_t before = script.placements().size();
        // The pen's tip at the pointer: the window at (x - width / 6 + 3, y + 2).
        const int offset = -(100 / 6) + 3 + 2;

        const double cpuBefore = cursor.cpuSeconds();
        const auto begin = Clock::now();
        const std::vector<Clock::time_point> sent =
            script.run(moves, intervalFor(hertz), std::chrono::milliseconds(500));
        const double wall = msBetween(begin, Clock::now()) / 1000.0;
        const double cpu = cursor.cpuSeconds() - cpuBefore;

        // Each move is followed once the window stands where it asks, or
        // further along the path.
        const std::vector<Placement> &placed = script.placements();
        std::vector<double> latencies;
        std::size_t j = before;
        int missed = 0;
        for (int i = 0; i < moves; ++i) {
            const int wanted = base + i + 1 + offset;
            while (j < placed.size() && (placed[j].when < sent[i] || placed[j].diagonal < wanted))
                ++j;
            if (j == placed.size()) {
                ++missed;
                continue;
            }
            latencies.push_back(msBetween(sent[i], placed[j].when));
        }
        std::sort(latencies.begin(), latencies.end());
        auto percentile = [&](double p) {
            return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1,
                                                                 std::size_t(p * latencies.size()))];
        };
        state.SetIterationTime(wall);
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p95_ms"] = percentile(0.95);
        state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();
        state.counters["missed"] = missed;
        state.counters["window_moves"] = double(placed.size() - before);
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
    }
}
BENCHMARK(BM_BigCursorFollow)->Arg(60)->Arg(125)->Arg(1000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_UnclutterFollow(benchmark::State &state)
{
    const int hertz = int(state.range(0));
    for (auto _ : state) {
        MotionScript script(0);
        script.moveTo(startX, startY);
        Program unclutter({"unclutter", "--timeout", "1", "--jitter", "0"});
        if (unclutter.pid() <= 0) {
            state.SkipWithError("unclutter (Debian's unclutter-xfixes) is not installed");
            return;
        }
        script.run(1, intervalFor(hertz), std::chrono::milliseconds(500));
        const double cpuBefore = unclutter.cpuSeconds();
        const auto begin = Clock::now();
        script.run(moves, intervalFor(hertz), std::chrono::milliseconds(500));
        const double wall = msBetween(begin, Clock::now()) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (unclutter.cpuSeconds() - cpuBefore) / wall;
    }
}
BENCHMARK(BM_UnclutterFollow)->Arg(60)->Arg(125)->Arg(1000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr auto cpuWindow = std::chrono::seconds(10);

void BM_MagnifierCpu(benchmark::State &state)
{
    const int refresh = int(state.range(0));
    for (auto _ : state) {
        char folder[] = "/tmp/magnifier-bench.XXXXXX";
        if (!::mkdtemp(folder)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string settings = std::string(folder) + "/settings.ini";
        std::ofstream(settings) << "zoom_factor=2\nwindow_x=1200\nwindow_y=600\nwindow_width=300\n"
                                   "window_height=150\nrefresh_interval_ms="
                                << refresh << "\n";
        MotionScript script(0);
        script.moveTo(500, 400);
        {
            Program magnifier({follower(), "magnifier", settings}, true);
            if (magnifier.firstLine(20000).empty()) {
                state.SkipWithError("the magnifier did not start");
                return;
            }
            const double cpuBefore = magnifier.cpuSeconds();
            const auto begin = Clock::now();
            std::this_thread::sleep_for(cpuWindow);
            const double wall = msBetween(begin, Clock::now()) / 1000.0;
            state.SetIterationTime(wall);
            state.counters["cpu_pct"] = 100.0 * (magnifier.cpuSeconds() - cpuBefore) / wall;
        }
        std::remove(settings.c_str());
        ::rmdir(folder);
    }
}
BENCHMARK(BM_MagnifierCpu)->Arg(10)->Arg(20)->Arg(50)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// xzoom starts at 200 ms between frames; each "d" takes the next of its
// built-in delays: 100, 50, 10, 0 ms.
void BM_XzoomCpu(benchmark::State &state)
{
    const int delay = int(state.range(0));
    const int presses = delay == 100 ? 1 : delay == 50 ? 2 : delay == 10 ? 3 : 0;
    for (auto _ : state) {
        MotionScript script(0);
        script.moveTo(500, 400);
        Program xzoom({"xzoom", "-mag", "2", "-source", "150x75+425+362", "-geometry", "+1200+600"});
        if (xzoom.pid() <= 0) {
            state.SkipWithError("xzoom is not installed");
            return;
        }
        // Its window, found by its name, is given the keyboard for the key
        // presses.
        std::string id;
        for (int tries = 0; tries < 200 && id.empty(); ++tries) {
            Program search({"xdotool", "search", "--onlyvisible", "--name", "^xzoom"}, true);
            id = search.firstLine(5000);
            search.finish();
        }
        if (id.empty()) {
            state.SkipWithError("xzoom's window did not show");
            return;
        }
        Program({"xdotool", "windowfocus", "--sync", id}).finish();
        for (int i = 0; i < presses; ++i)
            Program({"xdotool", "key", "d"}).finish();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double cpuBefore = xzoom.cpuSeconds();
        const auto begin = Clock::now();
        std::this_thread::sleep_for(cpuWindow);
        const double wall = msBetween(begin, Clock::now()) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (xzoom.cpuSeconds() - cpuBefore) / wall;
    }
}
BENCHMARK(BM_XzoomCpu)->Arg(50)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
