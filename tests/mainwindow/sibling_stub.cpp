// Stands for a sibling program or a system tool: notes where it was started
// from and with how many arguments, then runs until it is ended.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    (void)argv;
    char exe[PATH_MAX] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) < 0)
        return 1;
    if (const char *log = std::getenv("LUMO_STUB_LOG")) {
        if (FILE *f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\t%d\n", exe, argc - 1);
            std::fclose(f);
        }
    }
    for (;;)
        pause();
}
