#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QtTest>

#include "ScreenPixels.h"
#include "WindowManager.h"
#include "WindowStacking.h"
#include "XWindows.h"

#include <QX11Info>

#include "XlibHeaders.h"

#include <memory>

namespace {

// The children of the root window that are shown, topmost first. A window
// that is never mapped shows nothing wherever it lies (the session bus
// launcher keeps one on the display, made when a program first asks for
// the bus).
QVector<Window> stacking()
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QVector<Window> order;
    if (!XQueryTree(QX11Info::display(), QX11Info::appRootWindow(), &root, &parent, &children, &count))
        return order;
    for (unsigned int i = count; i > 0; --i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(QX11Info::display(), children[i - 1], &attributes)
            && attributes.map_state == IsViewable)
            order.append(children[i - 1]);
    }
    if (children)
        XFree(children);
    return order;
}

// Places of the windows that hold `windows` on the root window, 0 for the
// topmost, -1 for none; read at one moment.
QVector<int> placesOf(std::initializer_list<const QWidget *> windows)
{
    QVector<Window> held;
    for (const QWidget *w : windows)
        held.append(Window(XWindows::topLevel(XWindows::id(w))));
    const QVector<Window> order = stacking();
    QVector<int> places;
    for (Window w : qAsConst(held))
        places.append(w ? order.indexOf(w) : -1);
    return places;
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

void paint(QWidget *w, const QColor &colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

} // namespace

class TestWindowStacking : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowManager> m_wm;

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
            m_wm = std::make_unique<WindowManager>();
            QVERIFY(m_wm->start());
        }

        const std::unique_ptr<QWidget> lower = bypassing(QRect(0, 0, 1920, 1080));
        lower->show();
        QVERIFY(QTest::qWaitForWindowExposed(lower.get(), 30000));
        const std::unique_ptr<QWidget> menu = bypassing(QRect(800, 1000, 300, 40));
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu.get(), 30000));
        QTRY_VERIFY_WITH_TIMEOUT(placesOf({menu.get()}).first() < placesOf({lower.get()}).first(), 30000);

        QDialog dialog(lower.get());
        dialog.resize(400, 300);
        new StackUnder(lower.get(), &dialog);
        // Dialog, window under it, menu.
        const auto places = [&] { return placesOf({&dialog, lower.get(), menu.get()}); };
        // Whether the window lies directly under the dialog (0) or the menu (2).
        const auto directlyUnder = [&](int upper) {
            const QVector<int> now = places();
            return now.at(upper) >= 0 && now.at(1) == now.at(upper) + 1;
        };
        for (int round = 0; round < 2; ++round) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, 30000));
            if (windowManager) {
                // A fresh frame lies on top until the window manager
                // stacks it with its other windows, under every window that
                // bypasses it: only then has the window been moved under
                // the frame, directly.
                const quint32 id = XWindows::id(&dialog);
                QTRY_VERIFY_WITH_TIMEOUT(XWindows::topLevel(id) != id, 30000);
                QTRY_VERIFY_WITH_TIMEOUT(directlyUnder(0), 30000);
            }
            QTRY_VERIFY_WITH_TIMEOUT(places().at(0) < places().at(1), 30000);
            QVERIFY(places().at(2) < places().at(1));

            dialog.hide();
            QTRY_VERIFY_WITH_TIMEOUT(directlyUnder(2), 30000);
        }
    }

    // A box of the full-screen page shows above the menu kept over the
    // page, and the menu above the page, also where the window manager
    // marks the page's frame as its own (WM_STATE) only a while after it
    // has mapped it, as openbox does on a busy machine.
    void pageBoxAboveMenu_data()
    {
        QTest::addColumn<bool>("markedLate");
        QTest::newRow("frame marked at once") << false;
        QTest::newRow("frame marked late") << true;
    }

    void pageBoxAboveMenu()
    {
        QFETCH(bool, markedLate);
        if (!m_wm) {
            m_wm = std::make_unique<WindowManager>();
            QVERIFY(m_wm->start());
        }
        const QColor pageColour(Qt::blue), menuColour(Qt::red), boxColour(Qt::green);
        QWidget page;
        page.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        paint(&page, pageColour);
        // The menu covers the whole screen, so that the box lies over it
        // wherever the window manager puts the box.
        const std::unique_ptr<QWidget> menu = bypassing(QRect(0, 0, 1920, 1080));
        paint(menu.get(), menuColour);
        auto *stacking = new PageStacking(&page, {});
        stacking->keepAbove([&menu] { return QList<QWidget *>{menu.get()}; });
        stacking->showPage();
        QVERIFY(XWindows::waitUntilShown(&page, 30000));
        const quint32 pageId = XWindows::id(&page);
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::managed(pageId), 30000);
        if (markedLate) {
            // The moment between the frame's map and its mark, made to last.
            XDeleteProperty(QX11Info::display(), pageId, XInternAtom(QX11Info::display(), "WM_STATE", False));
            XSync(QX11Info::display(), False);
        }
        menu->show();
        QVERIFY(XWindows::waitUntilShown(menu.get(), 30000));

        QDialog box(&page);
        paint(&box, boxColour);
        box.resize(400, 300);
        box.show();
        QVERIFY(XWindows::waitUntilShown(&box, 30000));
        const QRect boxArea = XWindows::geometry(XWindows::id(&box));
        // The box over the menu, the menu over the page.
        QTRY_VERIFY2_WITH_TIMEOUT(Screen::near(Screen::pixel(boxArea.center()), boxColour),
                                  qPrintable(XWindows::tree()), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(Screen::near(Screen::pixel(QPoint(10, 10)), menuColour),
                                  qPrintable(XWindows::tree()), 10000);
    }

    void cleanupTestCase()
    {
        m_wm.reset();
    }
};

QTEST_MAIN(TestWindowStacking)

#include "tst_windowstacking.moc"
