// The real helper program driven as a teacher drives it, through the X
// server with XTest: on the transparent board it starts with, the pen's
// CPU time per pointer motion, and turning pages of 60 strokes of 150
// points with PageUp and PageDown: the time from the key until the screen
// shows the other page, and the CPU time the turn costs (with the pictures
// of the pages next to it, painted once the program is idle). Then a
// lesson of 20 pages of 300 strokes of 500 points (138 MB) opened with
// Ctrl+O, from the dialog's Enter until helper is idle, beside
// `xmllint --stream` reading it; and saved with Ctrl+S, from the dialog's
// Enter until "保存文件成功！" shows, beside Python writing the same text
// (bench/document/write_same_text.py).
//
// Run on a display of its own with no compositor:
//   scripts/with-xvfb.sh build/bench/bench_window

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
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

// Output of a command, or empty when it failed.
std::string output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

int visibleWindows(pid_t pid)
{
    const std::string out = output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    return int(std::count(out.begin(), out.end(), '\n'));
}

bool windowShown(pid_t pid, const std::string& title)
{
    return !output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title
                   + "$' 2>/dev/null")
                .empty();
}

template <typename Condition>
bool waitFor(Condition condition, std::chrono::seconds limit)
{
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// The lesson, written as the program writes it, once.
std::string lessonPath()
{
    static std::string path;
    if (!path.empty())
        return path;
    char folder[] = "/tmp/bench-window-XXXXXX";
    if (!::mkdtemp(folder))
        return std::string();
    path = std::string(folder) + "/lesson.lumo";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return path = std::string();
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE helper>\n"
               "<!--lumo\xe8\xaf\xbe\xe5\xa0\x82\xe5\x8a\xa9\xe6\x89\x8b" "6.0-->\n"
               "<helper width=\"1920\" height=\"1080\">\n", f);
    std::mt19937 random(42);
    std::uniform_real_distribution<double> x(0, 1920), y(0, 1080), turn(-0.6, 0.6);
    std::uniform_int_distribution<int> colour(0, 255);
    for (int page = 0; page < 20; ++page) {
        std::fprintf(f, "    <scene scid=\"%d\" width=\"1920\" height=\"1080\" sceneBgColor=\"#ffffff\" "
                        "isTransparent=\"1\"%s>\n", page, page == 0 ? " currentScene=\"1\"" : "");
        for (int s = 0; s < 300; ++s) {
            double px = x(random), py = y(random), heading = turn(random) * 10;
            std::vector<std::pair<double, double>> points;
            double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
            for (int i = 0; i < 500; ++i) {
                heading += turn(random);
                px = std::min(1920.0, std::max(0.0, px + std::cos(heading) * 4));
                py = std::min(1080.0, std::max(0.0, py + std::sin(heading) * 4));
                points.emplace_back(px, py);
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
            const double cx = (left + right) / 2, cy = (top + bottom) / 2;
            std::fprintf(f, "        <penPath size=\"4\" color=\"#%02x%02x%02x\" alphaNum=\"255\" borderName=\"1\" "
                            "hollow=\"1\" rotate=\"0\" x=\"%g\" y=\"%g\" z=\"0\" width=\"%g\" height=\"%g\">\n",
                         colour(random), colour(random), colour(random), cx, cy, right - left, bottom - top);
            for (const auto& p : points)
                std::fprintf(f, "            <point x=\"%g\" y=\"%g\"/>\n", p.first - cx, p.second - cy);
            std::fputs("        </penPath>\n", f);
        }
        std::fputs("    </scene>\n", f);
    }
    std::fputs("</helper>\n", f);
    std::fclose(f);
    return path;
}

// Types a path into the file dialog of that title and closes the list of
// names the dialog offers; false when the dialog did not come.
bool typeIntoDialog(const std::string& title, const std::string& path)
{
    const pid_t pid = session->pid();
    if (!waitFor([&] { return windowShown(pid, title); }, 30s))
        return false;
    // Typed once the dialog has settled and taken the keyboard, over the
    // name it proposes.
    std::this_thread::sleep_for(1s);
    const int windows = visibleWindows(pid);
    std::system("xdotool key ctrl+a");
    std::system(("xdotool type --delay 2 '" + path + "'").c_str());
    // The list of matching names shows once the folder has been read.
    waitFor([&] { return visibleWindows(pid) > windows; }, 5s);
    if (visibleWindows(pid) > windows)
        std::system("xdotool key Tab");
    return waitFor([&] { return visibleWindows(pid) == windows; }, 10s);
}

// Ctrl+O, the lesson's path, Enter; how long from Enter until helper is
// idle again (its last moment of work before 100 ms of rest), or a negative
// time when the dialog did not come.
double openLesson(const std::string& path)
{
    session->key(XK_o, XK_Control_L);
    if (!typeIntoDialog("请选择要打开的文件：", path))
        return -1;
    const Clock::time_point enter = Clock::now();
    session->key(XK_Return);
    long long last = cpuNanoseconds(session->pid());
    Clock::time_point lastWork = Clock::now();
    while (Clock::now() - lastWork < 100ms) {
        std::this_thread::sleep_for(5ms);
        const long long now = cpuNanoseconds(session->pid());
        if (now != last) {
            last = now;
            lastWork = Clock::now();
        }
    }
    return std::chrono::duration<double>(lastWork - enter).count();
}

void BM_OpenLessonEnterToIdle(benchmark::State& state)
{
    const std::string path = lessonPath();
    if (!session->ready() || path.empty()) {
        state.SkipWithError("helper showed no page, or no lesson");
        return;
    }
    for (auto _ : state) {
        const double seconds = openLesson(path);
        if (seconds < 0) {
            state.SkipWithError("the open dialog did not come");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_OpenLessonEnterToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XmllintStreamLesson(benchmark::State& state)
{
    const std::string path = lessonPath();
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        if (std::system(("xmllint --stream --noout '" + path + "'").c_str()) != 0)
            state.SkipWithError("xmllint (libxml2-utils) did not read the lesson");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
}
BENCHMARK(BM_XmllintStreamLesson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+S, a new name, Enter: the time from Enter until "保存文件成功！"
// shows in its box (titled "操作提示"), which is then closed.
void BM_SaveLessonEnterToSaved(benchmark::State& state)
{
    const std::string path = lessonPath();
    if (!session->ready() || path.empty()) {
        state.SkipWithError("helper showed no page, or no lesson");
        return;
    }
    if (openLesson(path) < 0) {
        state.SkipWithError("the lesson did not open");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const std::string target = path.substr(0, path.rfind('/')) + "/saved" + std::to_string(round++) + ".lumo";
        session->key(XK_s, XK_Control_L);
        if (!typeIntoDialog("保存文件到：", target)) {
            state.SkipWithError("the save dialog did not come");
            break;
        }
        const Clock::time_point enter = Clock::now();
        session->key(XK_Return);
        struct stat lesson {};
        ::stat(path.c_str(), &lesson);
        // The file appears whole (it is renamed into place once written),
        // then the box says so.
        const auto savedWhole = [&] {
            struct stat saved {};
            return ::stat(target.c_str(), &saved) == 0 && saved.st_size >= lesson.st_size / 2;
        };
        if (!waitFor([&] { return savedWhole() && windowShown(session->pid(), "操作提示"); }, 60s)) {
            state.SkipWithError("the lesson was not saved, or no box said so");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - enter).count());
        std::this_thread::sleep_for(200ms);
        session->key(XK_Return);
        waitFor([] { return !windowShown(session->pid(), "操作提示"); }, 10s);
        ::unlink(target.c_str());
    }
}
BENCHMARK(BM_SaveLessonEnterToSaved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PythonWritesLesson(benchmark::State& state)
{
    const std::string path = lessonPath();
    const std::string target = path + ".python";
    for (auto _ : state) {
        const std::string out = output("python3 " LUMO_SOURCE_DIR "/bench/document/write_same_text.py '" + path
                                       + "' '" + target + "'");
        if (out.find("same") == std::string::npos) {
            state.SkipWithError("python3 did not write the same text");
            break;
        }
        state.SetIterationTime(std::atof(out.c_str()));
    }
    ::unlink(target.c_str());
}
BENCHMARK(BM_PythonWritesLesson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
