#include "Toast.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

QWidget *showToast(const QString &message, int ms)
{
    auto *box = new QLabel;
    box->setObjectName(QStringLiteral("toast"));
    box->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                        | Qt::X11BypassWindowManagerHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setStyleSheet(QStringLiteral("QLabel { background: white; padding: 16px; }"));
    box->setText(QStringLiteral("<font size='14' color='green'>%1</font>").arg(message));
    box->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        box->move(screen->geometry().center() - box->rect().center());
    box->show();
    QTimer::singleShot(ms, box, &QWidget::close);
    // A message still open when the program ends goes with it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, [box] { delete box; });
    return box;
}
