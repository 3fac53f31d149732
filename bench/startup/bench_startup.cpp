// What a start of each program costs, measured from outside its process:
// the time from the start until its first window (32 x 32 or larger) is
// mapped, the resident memory at that moment, and the resident memory once
// it stops changing. Each program runs twice: as built, and with Qt's GLX
// integration chosen by the user (QT_XCB_GL_INTEGRATION=xcb_glx), which is
// what Qt loads when nothing turns it off. gromit-mpx (Debian package, see
// scripts/bench-packages.txt), another annotation layer, runs beside helper.
//
// Run on a display of its own, whose server keeps running between clients
// as a desktop session's does (scripts/with-xvfb.sh starts Xvfb -noreset):
//   scripts/with-xvfb.sh build/bench/bench_startup
// A repetition whose start fails is reported as an error of its own; the
// medians are those of the repetitions that ran.

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Subject
{
    std::string label;
    std::string program;
    std::string glIntegration; // empty: as the program chooses
};

// Watches the root window for windows being mapped and tells whose they are.
class MapWatcher
{
public:
    MapWatcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        m_pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // Waits until a window of the process, 32 x 32 or larger, is mapped.
    bool waitForWindowOf(pid_t pid, std::chrono::milliseconds timeout)
    {
        const Clock::time_point end = Clock::now() + timeout;
        while (Clock::now() < end) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&fd, 1, 5);
                continue;
            }
            xcb_window_t window = XCB_WINDOW_NONE;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            std::free(event);
            if (window != XCB_WINDOW_NONE && ownerOf(window) == pid && isLarge(window))
                return true;
        }
        return false;
    }

    // Drops the events of earlier runs.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

private:
    pid_t ownerOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        pid_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    bool isLarge(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *g =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const bool large = g && g->width >= 32 && g->height >= 32;
        std::free(g);
        return large;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

// VmRSS of the process in MB, 0 when it is gone.
double residentMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// The resident memory once it has stayed within 1% over 300 ms (at most 5 s).
double settledResidentMB(pid_t pid)
{
    double last = residentMB(pid);
    int steady = 0;
    for (int i = 0; i < 50 && steady < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double now = residentMB(pid);
        steady = (now > 0 && std::abs(now - last) <= last * 0.01) ? steady + 1 : 0;
        last = now;
    }
    return last;
}

pid_t start(const Subject &subject)
{
    std::vector<std::string> variables;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_XCB_GL_INTEGRATION=", 22) != 0)
            variables.emplace_back(*e);
    }
    if (!subject.glIntegration.empty())
        variables.push_back("QT_XCB_GL_INTEGRATION=" + subject.glIntegration);
    std::vector<char *> envp;
    for (std::string &v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = subject.program;
    char *argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void BM_StartToMapped(benchmark::State &state, const Subject &subject)
{
    if (::access(subject.program.c_str(), X_OK) != 0) {
        state.SkipWithError((subject.program + " is not installed").c_str());
        return;
    }
    MapWatcher watcher;
    if (!watcher.connected()) {
        state.SkipWithError("no X display");
        return;
    }
    double atMap = 0;
    double settled = 0;
    // One start per repetition: a start that fails is reported as this
    // repetition's error, and the others still make the figures.
    for (auto _ : state) {
        watcher.drain();
        const Clock::time_point begin = Clock::now();
        const pid_t pid = start(subject);
        if (!pid) {
            state.SkipWithError("the program did not start");
            continue;
        }
        if (!watcher.waitForWindowOf(pid, std::chrono::seconds(30))) {
            stop(pid);
            state.SkipWithError("no window was mapped");
            continue;
        }
        const Clock::time_point mapped = Clock::now();
        atMap += residentMB(pid);
        state.SetIterationTime(std::chrono::duration<double>(mapped - begin).count());
        settled += settledResidentMB(pid);
        stop(pid);
    }
    state.counters["rss_at_map_MB"] = benchmark::Counter(atMap, benchmark::Counter::kAvgIterations);
    state.counters["rss_settled_MB"] = benchmark::Counter(settled, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<std::pair<std::string, std::string>> programs = {
        {"helper", LUMO_HELPER},
        {"kvshot", LUMO_KVSHOT},
        {"kvdm", LUMO_KVDM},
        {"lumolumotime", LUMO_LUMOLUMOTIME},
        {"lumolumonote", LUMO_LUMOLUMONOTE},
        {"lumoImage", LUMO_LUMOIMAGE},
    };
    std::vector<Subject> subjects;
    for (const auto &[name, path] : programs) {
        subjects.push_back({name + "/as_built", path, {}});
        subjects.push_back({name + "/with_glx", path, "xcb_glx"});
        if (name == "helper")
            subjects.push_back({"gromit-mpx", "/usr/bin/gromit-mpx", {}});
    }
    // GTK probes the display's OpenGL visuals once and leaves the answer on
    // the root window for later clients: start gromit-mpx once first, so its
    // figures are those of a session where that has happened.
    if (::access("/usr/bin/gromit-mpx", X_OK) == 0) {
        MapWatcher watcher;
        const Subject warmUp{"", "/usr/bin/gromit-mpx", {}};
        if (const pid_t pid = start(warmUp)) {
            watcher.waitForWindowOf(pid, std::chrono::seconds(30));
            stop(pid);
        }
    }
    for (const Subject &subject : subjects) {
        benchmark::RegisterBenchmark(("BM_StartToMapped/" + subject.label).c_str(), BM_StartToMapped, subject)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
