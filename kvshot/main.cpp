#include "ResidentShell.h"

#include <SingleInstance.h>

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    // Nothing here draws with OpenGL: without this Qt loads a GL stack of
    // tens of megabytes at start. A user's own choice stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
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
