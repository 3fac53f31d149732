/*
 * Starts the image converter: the high-DPI attributes are set before the QApplication is built,
 * then the dialog is shown and the event loop runs.
 */
#include "Dialog.h"

#include <UnusedOpenGL.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    avoidUnusedOpenGL();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    Dialog dialog;
    dialog.show();
    return app.exec();
}
