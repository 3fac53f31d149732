// The touch tool bar's "隐藏菜单" box on the real window, clicked as the
// teacher does: ticked, helper's menu goes to the tray and the bar stays as
// the tool bar; unticked, the menu is back; Alt+Enter keeps working and the
// box follows it. No tray host runs: the tray's stand-in window shows.
// Its colour buttons show their colours.
// Built twice: for the bare X server and for a display that openbox
// manages.
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QScreen>

#include <memory>

#include "BoxKit.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "PageKit.h"
#include "TestVariant.h"
#include "TrayIcon.h"
#include "TrayKit.h"
#include "XMenu.h"
#include "touchPanel.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "RootStacking.h"
#include "XWindows.h"

using namespace TrayKit;
using PageKit::strokeOn;

class TestTouchBar : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;

    QCheckBox *hideMenuBox() const
    {
        return w->touchBar() ? w->touchBar()->findChild<QCheckBox *>(QStringLiteral("hideMenuCb")) : nullptr;
    }

    bool standInShown() const
    {
        const QWidget *standIn = w->trayIcon()->fallback();
        return standIn && XWindows::viewable(standIn) && Screen::countOnScreen(standIn->frameGeometry(), logoYellow(), 24) > 20;
    }

    QImage menuArea() const
    {
        const QRect area = w->xMenu()->frameGeometry();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // How much of the menu's area shows what it showed with the menu up
    // (its marked button may differ).
    double likeMenu(const QImage &shown) const
    {
        const QImage now = menuArea();
        if (now.size() != shown.size() || now.isNull())
            return 0;
        int same = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                same += near(now.pixelColor(x, y), shown.pixelColor(x, y), 8) ? 1 : 0;
        return double(same) / (now.width() * now.height());
    }

    bool menuShows(const QImage &shown) const
    {
        return XWindows::viewable(w->xMenu()) && likeMenu(shown) > 0.9;
    }

    void verifyHidden(const QImage &menuPixels)
    {
        QTRY_VERIFY(!XWindows::viewable(w->xMenu()));
        QTRY_VERIFY2(likeMenu(menuPixels) < 0.5, qPrintable(QString::number(likeMenu(menuPixels))));
        QTRY_VERIFY(standInShown());
        QVERIFY(w->trayIcon()->isShown());
        QVERIFY(XWindows::viewable(w->touchBar()));
        QTRY_VERIFY(hideMenuBox()->isChecked());
    }

    void verifyBack(const QImage &menuPixels)
    {
        QTRY_VERIFY(menuShows(menuPixels));
        QTRY_VERIFY(!XWindows::viewable(w->trayIcon()->fallback()));
        QVERIFY(!w->trayIcon()->isShown());
        QVERIFY(XWindows::viewable(w->touchBar()));
        QTRY_VERIFY(!hideMenuBox()->isChecked());
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Under a window manager the bar shows once the page has the keyboard.
        QTRY_VERIFY(w->xMenu()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w->xMenu()));
        w->actions()->run(QStringLiteral("touchPanel"));
        QVERIFY(w->touchBar());
        QTRY_VERIFY(XWindows::viewable(w->touchBar()));
        QTRY_VERIFY(XWindows::viewable(w->xMenu()));
    }

    void cleanup()
    {
        w.reset();
    }

    void hideMenuBoxHidesTheMenu()
    {
        QCheckBox *box = hideMenuBox();
        QVERIFY(box);
        QVERIFY(!box->isChecked());
        // The menu as it stands once painted: two looks in a row agree, and
        // the black of the bare root window no longer fills its place (a
        // compositing manager may show a window some time after it is
        // mapped).
        QImage menuPixels;
        QTRY_VERIFY(!(menuPixels = menuArea()).isNull() && menuArea() == menuPixels
                    && Screen::count(menuPixels, Qt::black) < menuPixels.width() * menuPixels.height() / 2);

        // Ticked: the menu goes, the bar draws.
        QVERIFY(clickAt(box->mapToGlobal(box->rect().center())));
        verifyHidden(menuPixels);
        QVERIFY(w->isDrawing());
        QVERIFY(strokeOn(w->currentScene(), {300, 300}, {500, 360}));
        // The window manager raises the page it was pressed on; the bar
        // goes back above it at once.
        QTRY_VERIFY2(RootStacking::read().isAbove(XWindows::id(w->touchBar()), XWindows::id(w.get())),
                     qPrintable(RootStacking::read().text()));

        // Unticked: the menu is back.
        QVERIFY(clickAt(box->mapToGlobal(box->rect().center())));
        verifyBack(menuPixels);
        QVERIFY(w->isDrawing());

        // Alt+Enter hides the menu and back again, the box following.
        QVERIFY(XDoTool::key("alt+Return"));
        verifyHidden(menuPixels);
        QVERIFY(XDoTool::key("alt+Return"));
        verifyBack(menuPixels);
    }

    // The four colour buttons show their colours as they are on the screen.
    void swatchesShowTheirColours()
    {
        const QList<QPair<const char *, QColor>> swatches = {
            {"color1", QColor(255, 0, 0)},
            {"color2", QColor(0, 85, 255)},
            {"color3", QColor(0, 170, 0)},
            {"color4", QColor(170, 0, 255)},
        };
        for (const auto &swatch : swatches) {
            const QWidget *button = w->touchBar()->findChild<QWidget *>(QLatin1String(swatch.first));
            QVERIFY(button);
            const QPoint centre = button->mapToGlobal(button->rect().center());
            QColor seen;
            QVERIFY2(QTest::qWaitFor([&] { return near(seen = Screen::pixel(centre), swatch.second); }, 10000),
                     qPrintable(QStringLiteral("%1 shows %2").arg(QLatin1String(swatch.first), seen.name())));
        }
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runUnderVariant<TestTouchBar>(argc, argv);
}
#include "tst_touchbar.moc"
