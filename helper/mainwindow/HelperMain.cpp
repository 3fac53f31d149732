#include "HelperMain.h"

#include "Helper.h"
#include "DialogAbove.h"
#include "QuitSignals.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextCodec>

int runHelper(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setApplicationName(QStringLiteral("lumo课堂助手"));
    QCoreApplication::setApplicationVersion(QStringLiteral("v6.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("lumolumolumo"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QApplication app(argc, argv);

    SingleInstance guard(QStringLiteral("helper"));
    if (!guard.tryAcquire()) {
        // The running copy's window lies over the screen: the box must come
        // up above it.
        QMessageBox box(QMessageBox::Information, QStringLiteral("温馨提示"),
                        QCoreApplication::applicationName() + QStringLiteral("已经启动！"), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("alreadyRunningBox"));
        // It belongs to no window: kept above, as the running copy's page is.
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        DialogAbove::exec(box);
        return 0;
    }

    QuitSignals::install();
    Helper window;
    window.show();
    return app.exec();
}
