// The settings centre as a window among windows: over the full-screen main
// window, framed by a window manager so that it can be moved and closed
// with the mouse, and with its colour dialog above it. Run twice: on the
// bare X server and on a display that openbox manages, where the frame's
// title bar and close button are tried as well.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWindow>

#include <functional>

#include "BoxKit.h"
#include "PageStandIn.h"
#include "ScreenPixels.h"
#include "Setting.h"
#include "TestVariant.h"
#include "XDoTool.h"
#include "XWindows.h"

using namespace BoxKit;

namespace {

quint64 xid(const QWidget *widget)
{
    return widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId();
}

// The window holding `widget` on the root window: its frame, or itself.
quint64 onRoot(const QWidget *widget)
{
    const QList<QList<quint64>> order = stackingOrder();
    const int at = stackIndex(order, xid(widget));
    return at < 0 ? 0 : order.at(at).first();
}

// Whether `upper` is shown above `lower` on the screen.
bool above(const QWidget *upper, const QWidget *lower)
{
    const QList<QList<quint64>> order = stackingOrder();
    const int up = stackIndex(order, xid(upper));
    return up >= 0 && up < stackIndex(order, xid(lower));
}

// A window over the whole screen, as the main window is.
class MainWindowStandIn : public PageStandIn
{
public:
    MainWindowStandIn()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(30, 30, 90));
        setPalette(p);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestSettingWindow : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<MainWindowStandIn> owner;
    QPointer<Setting> dialog;
    const bool managed = TestVariant::is("openbox");

    // The title bar's height: the frame's part above the dialog.
    int titleHeight() const { return dialog->geometry().top() - dialog->frameGeometry().top(); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        owner = std::make_unique<MainWindowStandIn>();
        owner->showPage();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        dialog = new Setting(owner.get());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        if (managed)
            QTRY_VERIFY(onRoot(dialog) != xid(dialog));
        QTRY_VERIFY(above(dialog, owner.get()));
    }

    void cleanup()
    {
        delete dialog;
        owner.reset();
    }

    void framedAboveTheMainWindow()
    {
        // A window manager's frame holds it; on the bare server it stands
        // alone. Either way it lies over the main window and takes clicks.
        QCOMPARE(onRoot(dialog) != xid(dialog), managed);
        auto *white = dialog->findChild<QRadioButton *>(QStringLiteral("whiteBoardRadio"));
        QSignalSpy board(dialog.data(), &Setting::sendHelperModelStr);
        QVERIFY(clickAt(white->mapToGlobal(QPoint(8, white->height() / 2))));
        QTRY_COMPARE(board.count(), 1);
        QCOMPARE(owner->presses, 0);
    }

    // The colour dialog of a custom board comes up above the settings
    // centre with the keyboard; cancelled, it leaves the board as it was and
    // the settings centre still over the main window.
    void colourDialogAboveIt()
    {
        auto *custom = dialog->findChild<QRadioButton *>(QStringLiteral("customBoardRadio"));
        auto *transparent = dialog->findChild<QRadioButton *>(QStringLiteral("helperRadio"));
        QVERIFY(transparent->isChecked());
        bool aboveSetting = false;
        bool aboveOwner = false;
        bool keyboard = false;
        bool cancelled = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *colours = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!colours || !colours->isVisible())
                return;
            poll.stop();
            QPointer<QColorDialog> guard(colours);
            QTimer::singleShot(10000, colours, [guard] {
                if (guard)
                    guard->reject();
            });
            keyboard = QTest::qWaitFor([&] { return guard && guard->isActiveWindow(); }, 5000);
            const bool shown = QTest::qWaitFor(
                [&] { return !guard || stackIndex(stackingOrder(), xid(guard)) >= 0; }, 5000);
            if (!guard || !shown)
                return;
            aboveSetting = above(colours, dialog);
            aboveOwner = above(colours, owner.get());
            for (QAbstractButton *b : colours->findChildren<QAbstractButton *>()) {
                if (b->isVisible() && b->text().remove('&') == QLatin1String("Cancel")) {
                    clickAt(b->mapToGlobal(b->rect().center()));
                    break;
                }
            }
            cancelled = QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 5000);
        });
        poll.start();
        QSignalSpy board(dialog.data(), &Setting::sendHelperModelStr);
        QVERIFY(clickAt(custom->mapToGlobal(QPoint(8, custom->height() / 2))));
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 15000);
        QVERIFY(aboveSetting);
        QVERIFY(aboveOwner);
        QVERIFY(keyboard);
        QCOMPARE(board.count(), 0);
        QVERIFY(transparent->isChecked());
        QTRY_VERIFY(above(dialog, owner.get()));
    }
};

// Under a window manager: what its frame gives the dialog.
class TestManagedSettingWindow : public TestSettingWindow
{
    Q_OBJECT

private slots:
    void movedByItsTitleBar()
    {
        const QRect outline = dialog->frameGeometry();
        const QPoint from(outline.center().x(), outline.top() + titleHeight() / 2);
        const QPoint before = dialog->pos();
        const QPoint to = from + QPoint(100, 60);
        const quint64 frame = onRoot(dialog);
        const QPoint frameBefore = XWindows::rootPosition(quint32(frame));
        QVERIFY(XDoTool::exec({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"}));
        // The frame follows the held button once the window manager has
        // taken the drag; the window is let go where the pointer ends.
        QTRY_VERIFY(XDoTool::exec({"mousemove_relative", "--", "2", "1"}) && XWindows::rootPosition(quint32(frame)) != frameBefore);
        QVERIFY(XDoTool::exec({"mousemove", QString::number(to.x()), QString::number(to.y())}));
        QTRY_COMPARE(XWindows::rootPosition(quint32(frame)), frameBefore + QPoint(100, 60));
        QVERIFY(XDoTool::exec({"mouseup", "1"}));
        QTRY_COMPARE(dialog->pos(), before + QPoint(100, 60));
        QVERIFY(above(dialog, owner.get()));
    }

    void closedByTheWindowManager()
    {
        QSignalSpy closed(dialog.data(), &Setting::closeSetting);
        // The close button ends the title bar on the right, where the X
        // server has the frame (Qt may not yet know where it was dragged).
        const QRect frame = XWindows::geometry(quint32(onRoot(dialog)));
        QVERIFY(!frame.isNull());
        const int title = titleHeight();
        QVERIFY(clickAt(QPoint(frame.right() - title / 2, frame.top() + title / 2)));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!dialog->isVisible());
        // The main window shows where the dialog was.
        const QRect was = frame.adjusted(10, 10, -10, -10);
        QTRY_COMPARE(Screen::pixel(was.topLeft() + QPoint(was.width() / 2, was.height() / 2)), QColor(30, 30, 90));
    }
};

int main(int argc, char **argv)
{
    if (TestVariant::is("openbox"))
        return BoxKit::runTest<TestManagedSettingWindow>(argc, argv, true);
    return BoxKit::runTest<TestSettingWindow>(argc, argv, false);
}

#include "tst_settingwindow.moc"
