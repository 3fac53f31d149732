#pragma once

// What a teacher meets of helper's windows and boxes on the X server: which
// are on the screen, real clicks on them, and a tray host to put the icon
// in.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XWindows.h"

namespace TrayKit {

using XDoTool::clickAt;

// The window's current native window (winId() may still name one that a
// change of flags replaced).
inline quint32 xid(const QWidget *widget)
{
    return XWindows::id(widget);
}

// The colours of these tests' pictures are plain: they match closely.
inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return Screen::near(a, b, tolerance);
}

// The yellow of helper's logo, the pen's body.
inline QColor logoYellow()
{
    return QColor(0xf4, 0xb4, 0x00);
}

// While it lives: once a visible modal box titled `title` is up, its
// button `text` is clicked through the X server. The caller meanwhile sits
// in the call that opened the box, or waits for clicked().
class BoxAnswer
{
public:
    BoxAnswer(const QString &title, const QString &text)
        : m_clicked(std::make_shared<bool>(false))
        , m_poll(new QTimer)
    {
        QTimer *poll = m_poll;
        const std::shared_ptr<bool> clicked = m_clicked;
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || box->windowTitle() != title || !XWindows::viewable(box))
                return;
            poll->stop();
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) {
                    *clicked = clickAt(b->mapToGlobal(b->rect().center()));
                    return;
                }
            }
        });
        poll->start(30);
    }
    ~BoxAnswer() { delete m_poll; }
    BoxAnswer(const BoxAnswer &) = delete;
    BoxAnswer &operator=(const BoxAnswer &) = delete;

    bool clicked() const { return *m_clicked; }

private:
    std::shared_ptr<bool> m_clicked;
    QTimer *m_poll;
};

} // namespace TrayKit
