#include "MyTest.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumoTimer"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/icon.png")));
    MyTest w;
    w.show();
    return app.exec();
}
