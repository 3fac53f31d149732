// The real helper program driven as a teacher drives it, through the X
// server with XTest: on the transparent board it starts with, the pen's
// CPU time per pointer motion, and turning pages of 60 strokes of 150
// points with PageUp and PageDown: the time from the key until the screen
// shows the other page, and the CPU time the turn costs (with the pictures
// of the pages next to it, painted once the program is idle).
//
// Run on a display of its own with no compositor:
//   scripts/with-xvfb.sh build/bench/bench_window

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kStrokes = 60;
constexpr int kStrokePoints = 150;

long long cpuNanoseconds(pid_t pid)
{
    long long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *dir = ::opendir(tasks.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            long long ns = 0;
            if (schedstat >> ns)
                total += ns;
        }
        ::closedir(dir);
    }
    return total;
}

void waitUntilIdle(pid_t pid)
{
    long long last = cpuNanoseconds(pid);
    int quiet = 0;
    for (int i = 0; i < 800 && quiet < 4; ++i) {
        std::this_thread::sleep_for(25ms);
        const long long now = cpuNanoseconds(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

// helper, started once for all the rows, and the display it is on.
class Session
{
public:
    Session()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        std::string program = LUMO_HELPER;
        char *argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 600 && m_pid && !m_ready; ++i) {
            std::this_thread::sleep_for(50ms);
            m_ready = hasFullScreenWindow();
        }
        if (m_ready)
            waitUntilIdle(m_pid);
    }
    ~Session()
    {
        if (m_pid) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool ready() const { return m_ready; }
    pid_t pid() const { return m_pid; }

    void press(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XSync(m_display, False);
    }
    void move(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }
    void release()
    {
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }
    void key(KeySym symbol, KeySym modifier = NoSymbol)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(m_display, modifier);
        if (mod)
            XTestFakeKeyEvent(m_display, mod, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (mod)
            XTestFakeKeyEvent(m_display, mod, False, CurrentTime);
        XSync(m_display, False);
    }

    // A free-hand stroke of n motions from (x, y), turning as it goes; a
    // pen or mouse reports a motion every `interval` (none: as fast as
    // the server takes them).
    void stroke(int x, int y, int n, double turn, std::chrono::microseconds interval = {})
    {
        press(x, y);
        double px = x, py = y, heading = turn;
        Clock::time_point next = Clock::now();
        for (int i = 0; i < n; ++i) {
            heading += 0.04;
            px += std::cos(heading) * 3;
            py += std::sin(heading) * 3;
            next += interval;
            std::this_thread::sleep_until(next);
            move(int(px), int(py));
        }
        release();
    }

    // A strip of the screen, as the X server holds it.
    std::vector<unsigned long> strip(int y)
    {
        std::vector<unsigned long> pixels;
        XImage *image = XGetImage(m_display, DefaultRootWindow(m_display), 0, y, 1920, 4, AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 1920; ++i)
                pixels.push_back(XGetPixel(image, i, j));
        }
        XDestroyImage(image);
        return pixels;
    }

private:
    bool hasFullScreenWindow()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable || a.width != 1920
                || a.height != 1080)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data)
                    == Success
                && data && items == 1)
                found = pid_t(*reinterpret_cast<unsigned long *>(data)) == m_pid;
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
        return found;
    }

    Display *m_display = nullptr;
    pid_t m_pid = 0;
    bool m_ready = false;
};

Session *session = nullptr;
bool pagesDrawn = false;

// Pages 1 to 3, each with strokes across its own band of the screen; the
// third is shown.
void drawPages()
{
    if (pagesDrawn)
        return;
    for (int page = 0; page < 3; ++page) {
        if (page > 0) {
            session->key(XK_n, XK_Alt_L);
            waitUntilIdle(session->pid());
        }
        for (int s = 0; s < kStrokes; ++s)
            session->stroke(100 + (s % 15) * 110, 150 + page * 250 + (s / 15) * 40, kStrokePoints, s * 0.7);
        waitUntilIdle(session->pid());
    }
    pagesDrawn = true;
}

// The row of the screen that tells the pages apart: page n has strokes
// across y = 150 + 250 (n - 1) and the ones after.
int bandOf(int page)
{
    return 170 + (page - 1) * 250;
}

// A stroke of 300 motions, one every 5 ms as a pen reports them; the CPU
// time per motion.
void BM_PenMotion(benchmark::State &state)
{
    if (!session->ready()) {
        state.SkipWithError("helper showed no page");
        return;
    }
    constexpr int motions = 300;
    int row = 0;
    for (auto _ : state) {
        const long long before = session ? cpuNanoseconds(session->pid()) : 0;
        session->stroke(200, 900 + (row++ % 4) * 30, motions, 0.1, 5ms);
        waitUntilIdle(session->pid());
        state.SetIterationTime(double(cpuNanoseconds(session->pid()) - before) / 1e9 / motions);
    }
    state.counters["motions"] = motions;
}
BENCHMARK(BM_PenMotion)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

// PageUp from page 3 to 2, then PageDown back, and so on: each turn goes
// to a page next to the one shown. The time is from the key until the
// screen shows the page; cpu_ms is what the turn cost until the program is
// idle again, the painting of the next page's neighbour included.
void BM_PageTurnToNextPage(benchmark::State &state)
{
    if (!session->ready()) {
        state.SkipWithError("helper showed no page");
        return;
    }
    drawPages();
    // What the screen shows across page 2's band on pages 2 and 3: a turn
    // is seen when the screen shows the other page's, not when it first
    // changes (the window may leave the screen for a moment on the way).
    const int band = bandOf(2);
    std::vector<unsigned long> shows[4];
    shows[3] = session->strip(band);
    session->key(XK_Prior);
    waitUntilIdle(session->pid());
    shows[2] = session->strip(band);
    session->key(XK_Next);
    waitUntilIdle(session->pid());
    if (shows[2] == shows[3] || session->strip(band) != shows[3]) {
        state.SkipWithError("the pages do not show apart");
        return;
    }
    int shown = 3;
    double cpu = 0;
    for (auto _ : state) {
        const int to = shown == 3 ? 2 : 3;
        const long long cpuBefore = cpuNanoseconds(session->pid());
        const Clock::time_point begin = Clock::now();
        session->key(to < shown ? XK_Prior : XK_Next);
        bool turned = false;
        while (!turned && Clock::now() - begin < 10s)
            turned = session->strip(band) == shows[to];
        const Clock::time_point end = Clock::now();
        if (!turned) {
            state.SkipWithError("the screen did not show the page");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        waitUntilIdle(session->pid());
        cpu += double(cpuNanoseconds(session->pid()) - cpuBefore) / 1e6;
        shown = to;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PageTurnToNextPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Session s;
    session = &s;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session = nullptr;
    return 0;
}
