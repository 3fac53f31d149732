#include "Toast.h"

#include <QApplication>
#include <QLatin1String>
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
    // A message wider than most of the screen wraps within it. The size is
    // set here: a window's own adjustSize() would cut it at two thirds of
    // the screen.
    QSize size = box->sizeHint();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int widest = screen ? screen->availableGeometry().width() * 4 / 5 : size.width();
    if (size.width() > widest) {
        box->setWordWrap(true);
        size = QSize(widest, box->heightForWidth(widest));
    }
    box->resize(size);
    if (screen)
        box->move(screen->geometry().center() - box->rect().center());
    box->show();
    QTimer::singleShot(ms, box, &QWidget::close);
    // A message still open when the program ends goes with it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, [box] { delete box; });
    return box;
}

QList<QWidget *> shownToasts()
{
    QList<QWidget *> shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("toast") && window->isVisible())
            shown.append(window);
    }
    return shown;
}
