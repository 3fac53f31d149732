/*
 * Starts the notepad: opens a file named by the first argument, shows the window and runs the
 * event loop.
 */
#include "MainWindow.h"

#include <UnusedOpenGL.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    avoidUnusedOpenGL();
    QApplication app(argc, argv);
    MainWindow window;
    // Queued, so the exit waits until the window's handler has returned.
    QObject::connect(&window, &MainWindow::exitRequested, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.openFromArgument(args.at(1));
    window.show();
    return app.exec();
}
