#include "Dialog.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvdm"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));

    Dialog w;
    w.show();
    return app.exec();
}
