#include "DesktopBackdrop.h"

#include "Compositor.h"
#include "ScreenPicture.h"
#include "WindowShape.h"
#include "WindowStacking.h"
#include "XServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>

DesktopBackdrop::DesktopBackdrop(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

bool DesktopBackdrop::compositorRunning()
{
    return Compositor::isRunning();
}

void DesktopBackdrop::beginDrawing(bool transparentBoard)
{
    if (compositorRunning()) {
        if (!m_picture.isNull()) {
            m_picture = QPixmap();
            emit changed();
        }
        return;
    }
    WindowShape::clearVisibleRegion(m_window);
    // The picture stands from the moment drawing began: the board has
    // covered the desktop since, and a button, a key or a page turn while
    // drawing takes no new one (taking one hides the window for a moment).
    if (transparentBoard && !m_picture.isNull())
        return;
    if (transparentBoard)
        grabDesktop();
    else
        m_picture = QPixmap();
    emit changed();
}

void DesktopBackdrop::grabDesktop()
{
    // Our own window must not be in the picture. A window manager withdraws
    // a window that is unmapped and frames it anew, on top of the menus and
    // without the windows kept above it, when it is mapped again: there the
    // window is cut out of the screen instead, and stays mapped.
    const bool shown = m_window->isVisible();
    const bool cutOut = shown && WindowStacking::hasWindowManager();
    if (cutOut) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        WindowShape::setVisibleMask(m_window, nothing);
    } else if (shown) {
        m_window->hide();
    }
    if (shown) {
        // The programs below get a moment to repaint what it uncovered.
        XServer::sync();
        QThread::msleep(150);
    }
    QScreen *screen = QGuiApplication::screenAt(m_window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = m_window->geometry().isValid() && m_window->isWindow() && m_window->testAttribute(Qt::WA_WState_Created)
                           ? m_window->geometry()
                           : screen->geometry();
    m_picture = ScreenPicture::grabPixmap(area);
    if (cutOut)
        WindowShape::clearVisibleRegion(m_window);
}

void DesktopBackdrop::beginMouseMode(QWidget *content)
{
    if (compositorRunning())
        return;
    m_picture = QPixmap();
    emit changed();
    if (!content)
        return;
    // The outline is cut in the window's device pixels: with a scale factor
    // one logical pixel covers several.
    const qreal ratio = m_window->devicePixelRatioF();
    QImage drawn(m_window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        content->render(&painter, content->mapTo(m_window, QPoint(0, 0)), QRegion(),
                        QWidget::DrawChildren);
    }
    WindowShape::setVisibleMask(m_window, drawn);
}
