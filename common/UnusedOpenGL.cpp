#include "UnusedOpenGL.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>

namespace {

const char kIntegration[] = "QT_XCB_GL_INTEGRATION";

// Runs inside the QApplication's constructor, once the platform is up. The
// xcb platform reads the variable when it is first asked about OpenGL, which
// would otherwise be when the first window is made: ask now, so every window
// keeps to the choice, and take the variable away before anything is started.
void fixChoiceAndRestoreEnvironment()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::platformName() == QLatin1String("xcb"))
        QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(kIntegration);
}

} // namespace

void avoidUnusedOpenGL()
{
    if (qEnvironmentVariableIsSet(kIntegration))
        return;
    qputenv(kIntegration, "none");
    qAddPreRoutine(fixChoiceAndRestoreEnvironment);
}
