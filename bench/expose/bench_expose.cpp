// What it costs a screen-annotation program to paint its board again when
// the whole screen is exposed (a full-screen window above it goes away),
// measured from outside: the CPU time the process spends on one expose,
// on the board a teacher starts with (helper's transparent board, which
// without a compositor shows the desktop's picture) and an empty page,
// beside gromit-mpx (Debian package, see scripts/bench-packages.txt).
//
// Run on a display of its own without a compositor:
//   scripts/with-xvfb.sh build/bench/bench_expose

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <chrono>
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

// Nanoseconds the process has run on a CPU, all its threads together.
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

// Waits until the process has not run for a while: its paint is done.
void waitUntilIdle(pid_t pid)
{
    long long last = cpuNanoseconds(pid);
    int quiet = 0;
    // At most 5 s: a program that never rests is measured over that long.
    for (int i = 0; i < 200 && quiet < 4; ++i) {
        std::this_thread::sleep_for(25ms);
        const long long now = cpuNanoseconds(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

class Display
{
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // An override-redirect window over the whole screen: mapped and
        // unmapped, it exposes everything below it.
        m_cover = xcb_generate_id(m_connection);
        const uint32_t values[] = {m_screen->black_pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_cover, m_screen->root, 0, 0,
                          m_screen->width_in_pixels, m_screen->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }

    bool connected() const { return m_screen != nullptr; }

    // A window of the process as large as the screen is on the screen.
    bool hasFullScreenWindowOf(pid_t pid)
    {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr);
        bool found = false;
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
                found = isFullScreen(children[i]) && pidOf(children[i]) == pid;
        }
        std::free(tree);
        return found;
    }

    void expose()
    {
        xcb_map_window(m_connection, m_cover);
        xcb_aux_sync();
        xcb_unmap_window(m_connection, m_cover);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    bool isFullScreen(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable)
            return false;
        xcb_get_geometry_reply_t *g =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        // gromit-mpx leaves out the screen's last row.
        const bool full = g && g->width == m_screen->width_in_pixels && g->height + 1 >= m_screen->height_in_pixels;
        std::free(g);
        return full;
    }

    pid_t pidOf(xcb_window_t window)
    {
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen = nullptr;
    xcb_window_t m_cover = XCB_WINDOW_NONE;
};

pid_t start(const std::string &program)
{
    std::string p = program;
    char *argv[] = {p.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, p.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void BM_FullScreenExpose(benchmark::State &state, const std::string &program)
{
    if (::access(program.c_str(), X_OK) != 0) {
        state.SkipWithError((program + " is not installed").c_str());
        return;
    }
    Display display;
    if (!display.connected()) {
        state.SkipWithError("no X display");
        return;
    }
    const pid_t pid = start(program);
    bool shown = false;
    for (int i = 0; i < 600 && pid && !shown; ++i) {
        std::this_thread::sleep_for(50ms);
        shown = display.hasFullScreenWindowOf(pid);
    }
    if (!shown) {
        if (pid)
            stop(pid);
        state.SkipWithError("no full-screen window was shown");
        return;
    }
    waitUntilIdle(pid);
    for (auto _ : state) {
        const long long before = cpuNanoseconds(pid);
        display.expose();
        waitUntilIdle(pid);
        state.SetIterationTime(double(cpuNanoseconds(pid) - before) / 1e9);
    }
    stop(pid);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_FullScreenExpose/helper", BM_FullScreenExpose, std::string(LUMO_HELPER))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_FullScreenExpose/gromit-mpx", BM_FullScreenExpose,
                                 std::string("/usr/bin/gromit-mpx"))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
