#include "Dialog.h"
#include "Startup.h"

#include <UnusedOpenGL.h>

#include <QApplication>

// prepareApplication runs before QApplication is built, since the high-DPI attributes it sets only
// take effect then.
int main(int argc, char *argv[])
{
    avoidUnusedOpenGL();
    prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvdm"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));

    Dialog w;
    w.show();
    return app.exec();
}
