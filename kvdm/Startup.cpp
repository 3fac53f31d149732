#include "Startup.h"

#include <QApplication>
#include <QTextCodec>

void prepareApplication()
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Whole scale factors only. A factor taken as it comes from the screen's
    // measured DPI (1.04 on a common 100 DPI monitor) stretched the
    // fixed-size window to 416 x 171 while every other program of the suite
    // kept its size; fonts still follow the DPI, and the window's texts fit
    // up to the DPI where the factor becomes 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    if (QTextCodec *utf8 = QTextCodec::codecForName("UTF-8"))
        QTextCodec::setCodecForLocale(utf8);
}
