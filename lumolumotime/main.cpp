/*
 * Starts the program: names the application, shows one timer window and runs the event loop until
 * the program quits.
 */
#include "MyTest.h"

#include <UnusedOpenGL.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    avoidUnusedOpenGL();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumoTimer"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    MyTest w;
    w.show();
    return app.exec();
}
