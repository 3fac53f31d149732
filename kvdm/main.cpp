#include "Dialog.h"

#include <QApplication>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    if (QTextCodec *utf8 = QTextCodec::codecForName("UTF-8"))
        QTextCodec::setCodecForLocale(utf8);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvdm"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));

    Dialog w;
    w.show();
    return app.exec();
}
