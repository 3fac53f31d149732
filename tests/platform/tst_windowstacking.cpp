#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QWindow>
#include <QtTest>

#include "WindowStacking.h"

#include <QX11Info>

#include <X11/Xlib.h>

#include <memory>

namespace {

Window nativeOf(const QWidget *w)
{
    return Window(w->windowHandle() ? w->windowHandle()->winId() : w->winId());
}

// The children of the root window, topmost first.
QVector<Window> stacking()
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QVector<Window> order;
    if (!XQueryTree(QX11Info::display(), QX11Info::appRootWindow(), &root, &parent, &children, &count))
        return order;
    for (unsigned int i = count; i > 0; --i)
        order.append(children[i - 1]);
    if (children)
        XFree(children);
    return order;
}

// Place of the window on the root window that holds `w` (its frame under a
// window manager), 0 for the topmost; -1 if none.
int placeOf(const QWidget *w)
{
    Window window = nativeOf(w);
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(QX11Info::display(), window, &root, &parent, &children, &count))
            return -1;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        window = parent;
    }
    return stacking().indexOf(window);
}

bool wmRunning()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_OB_THEME")});
    return xprop.waitForFinished() && xprop.readAll().contains(" = ");
}

// A window that bypasses the window manager, as the drawing layer and its
// menus do.
std::unique_ptr<QWidget> bypassing(const QRect &geometry)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    w->setGeometry(geometry);
    return w;
}

} // namespace

class TestWindowStacking : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QProcess> m_wm;

private slots:
    // A managed dialog shows above a window that bypasses the window
    // manager while it is open; once it closes, that window is back under
    // the one that stood above it (a menu).
    void managedWindowShowsAbove_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("bare server") << false;
        QTest::newRow("openbox") << true; // runs from here on
    }

    void managedWindowShowsAbove()
    {
        QFETCH(bool, windowManager);
        if (windowManager && !m_wm) {
            m_wm = std::make_unique<QProcess>();
            m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QVERIFY(m_wm->waitForStarted());
            QTRY_VERIFY(wmRunning());
        }

        const std::unique_ptr<QWidget> lower = bypassing(QRect(0, 0, 1920, 1080));
        lower->show();
        QVERIFY(QTest::qWaitForWindowExposed(lower.get()));
        const std::unique_ptr<QWidget> menu = bypassing(QRect(800, 1000, 300, 40));
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QTRY_VERIFY(placeOf(menu.get()) < placeOf(lower.get()));

        QDialog dialog(lower.get());
        dialog.resize(400, 300);
        new StackUnder(lower.get(), &dialog);
        for (int round = 0; round < 2; ++round) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            if (windowManager)
                QTRY_VERIFY(placeOf(&dialog) >= 0 && stacking().indexOf(nativeOf(&dialog)) < 0);
            QTRY_VERIFY(placeOf(&dialog) < placeOf(lower.get()));
            QVERIFY(placeOf(menu.get()) < placeOf(lower.get()));

            dialog.hide();
            QTRY_COMPARE(placeOf(lower.get()), placeOf(menu.get()) + 1);
        }
    }

    void cleanupTestCase()
    {
        if (m_wm) {
            m_wm->terminate();
            m_wm->waitForFinished();
        }
    }
};

QTEST_MAIN(TestWindowStacking)

#include "tst_windowstacking.moc"
