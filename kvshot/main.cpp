#include "ResidentShell.h"

#include <SingleInstance.h>
#include <UnusedOpenGL.h>

#include <QApplication>
#include <QFont>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char *argv[])
{
    avoidUnusedOpenGL();
#ifdef __GLIBC__
    // Pictures of the screen are large blocks, freed when a capture ends.
    // Left to itself the heap raises its threshold after the first one and
    // keeps later ones in its arenas for reuse, where an idle tool holds
    // them for good; blocks from 256 KiB up go straight back to the system.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);

    SingleInstance guard(QStringLiteral("lumoshot"));
    if (!guard.tryAcquire())
        return 0;

    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(QFont(QStringLiteral("Microsoft YaHei"), 10));

    ResidentShell shell;
    return app.exec();
}
