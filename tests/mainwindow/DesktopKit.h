#pragma once

// What lies around helper on a teacher's screen: a desktop of one colour
// below its windows, and a compositor through which the desktop shows.

#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "Compositor.h"

namespace DesktopKit {

// A plain window of one colour over the whole screen.
class Desktop : public QWidget
{
public:
    explicit Desktop(const QColor &colour = Qt::white)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    // Shown and drawn on the X server.
    bool showOnScreen()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }
};

// xcompmgr for the test's display, stopped when this goes.
class CompositorProcess
{
public:
    ~CompositorProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

    // Started, and running once the X server names it.
    bool start()
    {
        m_process.start(QStringLiteral("xcompmgr"), QStringList());
        return m_process.waitForStarted() && QTest::qWaitFor([] { return Compositor::isRunning(); }, 10000);
    }

private:
    QProcess m_process;
};

} // namespace DesktopKit
