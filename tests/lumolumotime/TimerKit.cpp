#include "TimerKit.h"

#include "XWindows.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace TimerKit {

QString shown(const QWidget &timer)
{
    QString digits;
    for (const char *name : {"h1", "h2", "m1", "m2", "s1", "s2"}) {
        const auto *label = timer.findChild<QLabel *>(QString::fromLatin1(name));
        digits += label ? label->text() : QStringLiteral("?");
    }
    return digits;
}

QPushButton *button(const QWidget &timer, const char *name)
{
    return timer.findChild<QPushButton *>(QString::fromLatin1(name));
}

BoxWatch::BoxWatch(Handler handler)
    : m_handler(std::move(handler))
{
    connect(&m_poll, &QTimer::timeout, this, &BoxWatch::poll);
    m_poll.start(20);
}

void BoxWatch::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box == m_current || !box->isVisible())
        return;
    m_current = box;
    ++boxes;
    title = box->windowTitle();
    text = box->text();
    // Closing a box before the X server has shown it would race with its
    // activation; a user never can.
    active = QTest::qWaitFor([box] { return XWindows::focused() == quint32(box->winId()); }, 10000);
    if (m_handler)
        m_handler(box);
    else
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // Whatever the handler waited for, and however long: a box it left open
    // is closed now, and counted.
    if (box->isVisible()) {
        ++forced;
        box->done(QMessageBox::Ok);
    }
}

} // namespace TimerKit
