#include <QApplication>
#include <QGraphicsView>

#include "DrawScene.h"
#include "DrawTool.h"
#include "DrawToolRegistry.h"

// Until the full-screen window exists, helper shows one page in a plain
// window, with the pen selected.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumo课堂助手"));
    QApplication::setApplicationVersion(QStringLiteral("v6.0"));
    QApplication::setOrganizationName(QStringLiteral("lumolumolumo"));

    registerDrawTools();
    QGraphicsView view;
    DrawScene scene;
    scene.view = &view;
    scene.penType = QStringLiteral("penPath");
    scene.penColor = Qt::red;
    scene.penSize = 4;
    scene.penAlpha = 255;
    scene.isHollow = true;
    scene.sceneColor = Qt::white;
    scene.setBackgroundBrush(scene.sceneColor);
    scene.setSceneRect(0, 0, 1280, 800);
    currentShapeId = 19;

    view.setScene(&scene);
    view.setRenderHint(QPainter::Antialiasing);
    view.setWindowTitle(QApplication::applicationName());
    view.resize(1280, 800);
    view.show();
    const int rc = app.exec();
    view.setScene(nullptr);
    return rc;
}
