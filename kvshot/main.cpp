#include "ResidentShell.h"

#include <SingleInstance.h>
#include <UnusedOpenGL.h>

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    avoidUnusedOpenGL();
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
