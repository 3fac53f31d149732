// Where the keyboard goes once a box or dialog of the main window closes:
// back to the page that had it, or, in mouse mode, back to the other
// program that had it. Another program (an xterm) holds the keyboard at
// first; keys go through the X server to whatever has the keyboard and
// their result is read from the screen and from the xterm's file. On the
// bare X server and under each window manager of the kit's table.
#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGraphicsView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include <signal.h>

#include "BoxKit.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "KeyboardFocus.h"
#include "MenuKit.h"
#include "ModalOnTop.h"
#include "PageKit.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XWindows.h"
#include "XDoTool.h"

using PageKit::strokeOn;

namespace {

const QPoint strokeFrom(300, 600);
const QPoint strokeTo(700, 600);

// The name of the window that has the keyboard, as xdotool tells it.
QString focusName()
{
    return XDoTool::title(XDoTool::focused());
}

// Answers the next modal dialog with a key once it is up and holds the
// keyboard; stops when it has.
class Answerer : public QObject
{
public:
    explicit Answerer(const QString &key)
        : m_key(key)
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible() || KeyboardFocus::focusedWindow() != dialog->winId())
                return;
            m_poll.stop();
            m_title = dialog->windowTitle();
            QPointer<QWidget> guard(dialog);
            // Should the key miss the dialog, it goes after a while, so
            // that the test fails instead of hanging.
            QTimer::singleShot(15000, dialog, [guard] {
                if (auto *d = qobject_cast<QDialog *>(guard.data()))
                    d->reject();
            });
            XDoTool::key(m_key);
        });
        m_poll.start();
    }

    QString title() const { return m_title; }

private:
    QString m_key;
    QString m_title;
    QTimer m_poll;
};

} // namespace

class TestFocusReturn : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;
    QTemporaryDir dir;
    QProcess xterm;
    QString xtermId;
    QString typed;

    bool focusXterm()
    {
        return XDoTool::exec({"windowactivate", "--sync", xtermId})
               || XDoTool::exec({"windowfocus", "--sync", xtermId});
    }

    // Whatever the xterm's shell has written of the lines typed into it.
    QByteArray typedIntoXterm() const
    {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The colour the stroke across the middle of the page shows in.
    static QColor strokeColour()
    {
        return MenuKit::pixel((strokeFrom + strokeTo) / 2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        typed = dir.filePath(QStringLiteral("typed.txt"));
        xterm.start(QStringLiteral("xterm"), {"-T", "other", "-geometry", "60x10+40+40", "-e", "sh", "-c",
                                              QStringLiteral("cat > '%1'").arg(typed)});
        QVERIFY(xterm.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            !(xtermId = QString::fromUtf8(XDoTool::run({"search", "--name", "^other$"})).section('\n', 0, 0))
                 .isEmpty(),
            15000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(typed), 15000);
    }

    void cleanupTestCase()
    {
        xterm.terminate();
        if (!xterm.waitForFinished(3000))
            xterm.kill();
    }

    void init()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        w.reset();
    }

    // The teacher draws, a box or dialog comes and goes, and the next keys
    // are the page's again.
    void drawingKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::newRow("open dialog, cancelled") << "ctrl+o" << "Escape" << "请选择要打开的文件：";
        QTest::newRow("save dialog, cancelled") << "ctrl+s" << "Escape" << "保存文件到：";
        QTest::newRow("open-failed box") << "missing file" << "Return" << "";
    }

    void drawingKeepsTheKeyboard()
    {
        QFETCH(QString, opened);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        // The page has had the keyboard once, so that the window has settled.
        QVERIFY(strokeOn(w->currentScene(), {300, 200}, {400, 260}));
        QTRY_VERIFY(w->isActiveWindow());
        QVERIFY(focusXterm());
        QTRY_COMPARE(focusName(), QStringLiteral("other"));
        QTRY_VERIFY(!w->isActiveWindow());
        // The press on the page takes the keyboard from the xterm.
        QVERIFY(strokeOn(w->currentScene(), {300, 300}, {400, 360}));
        QTRY_COMPARE(KeyboardFocus::focusedWindow(), w->winId());

        Answerer answerer(answer);
        if (opened == QLatin1String("missing file")) {
            QVERIFY(!w->openFile(dir.filePath(QStringLiteral("missing.lumo"))));
        } else {
            QVERIFY(XDoTool::key(opened));
            QTRY_VERIFY_WITH_TIMEOUT(!answerer.title().isEmpty(), 15000);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(answerer.title(), title);
        }
        QCOMPARE(KeyboardFocus::focusedWindow(), w->winId());

        // "9" gives a black pen: the next stroke shows it.
        QVERIFY(XDoTool::key("9"));
        QTRY_COMPARE(w->pen().color, QColor(Qt::black));
        QVERIFY(strokeOn(w->currentScene(), strokeFrom, strokeTo));
        QTRY_VERIFY2(MenuKit::near(strokeColour(), Qt::black, 40), qPrintable(strokeColour().name()));
        QCOMPARE(KeyboardFocus::focusedWindow(), w->winId());
        QVERIFY(typedIntoXterm().isEmpty());
    }

    // The name box's completion list, opened by typing a folder, leaves the
    // keyboard in the save dialog: Escape closes the list, then the dialog.
    void completionListLeavesTheKeyboardInTheDialog()
    {
        QVERIFY(strokeOn(w->currentScene(), {300, 300}, {400, 360}));
        QTRY_COMPARE(KeyboardFocus::focusedWindow(), w->winId());
        bool listShown = false, keptInDialog = false, listClosed = false, closed = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            QPointer<QWidget> dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible() || KeyboardFocus::focusedWindow() != dialog->winId())
                return;
            poll.stop();
            QTimer::singleShot(20000, dialog, [dialog] {
                if (auto *d = qobject_cast<QDialog *>(dialog.data()))
                    d->reject();
            });
            XDoTool::type("/dev/", 20);
            listShown = QTest::qWaitFor([] { return QApplication::activePopupWidget(); }, 8000);
            keptInDialog = dialog && KeyboardFocus::focusedWindow() == dialog->winId();
            XDoTool::key("Escape");
            listClosed = QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000)
                         && dialog && dialog->isVisible()
                         && QTest::qWaitFor([&] { return KeyboardFocus::focusedWindow() == dialog->winId(); }, 5000);
            XDoTool::key("Escape");
            closed = QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 5000);
        });
        poll.start();
        w->actions()->run(QStringLiteral("saveFile"));
        QVERIFY(listShown);
        QVERIFY(keptInDialog);
        QVERIFY(listClosed);
        QVERIFY(closed);
        QCOMPARE(KeyboardFocus::focusedWindow(), w->winId());
        QVERIFY(typedIntoXterm().isEmpty());
    }

    // In mouse mode the keyboard stays with the program that had it: a box
    // takes it only while it is up.
    void mouseModeGivesItBack()
    {
        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(focusXterm());
        QTRY_COMPARE(focusName(), QStringLiteral("other"));

        Answerer answerer(QStringLiteral("Return"));
        ModalOnTop::ask(w.get(), QMessageBox::Information, QStringLiteral("box"), QStringLiteral("text"),
                        {QStringLiteral("OK")}, 0, 0);
        QCOMPARE(answerer.title(), QStringLiteral("box"));
        QTRY_COMPARE(focusName(), QStringLiteral("other"));
        QVERIFY(XDoTool::type("still here", 20));
        QVERIFY(XDoTool::key("Return"));
        QTRY_COMPARE(typedIntoXterm(), QByteArray("still here\n"));
    }

    // A window manager that lags behind, as on a busy machine: it takes the
    // request to activate a box only once the box has been answered and has
    // given the keyboard back. It then still counts the box as active as
    // the box goes, and gives the keyboard to the box's owner, helper's page,
    // which takes no clicks in mouse mode. The keyboard still ends with the
    // other program, box after box (how the window manager's work and
    // helper's interleave differs from one box to the next).
    void mouseModeGivesItBackPastALaggingWindowManager()
    {
        const qint64 manager = WindowManager::startedByThisProcess();
        QCOMPARE(manager != 0, WindowManager::isWindowManager(TestVariant::name()));
        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(focusXterm());
        QTRY_COMPARE(focusName(), QStringLiteral("other"));

        // Read once the window manager has done all that came to it before:
        // it moves the xterm by a pixel when asked, after all of that. Then
        // helper has its turn to answer what the window manager did. Under a
        // window manager, the xterm is also the window it names active.
        int nudge = 1;
        const auto settledOnXterm = [&] {
            if (!XDoTool::exec({"windowmove", "--sync", "--relative", xtermId, QString::number(nudge), "0"}, 5000))
                return false;
            nudge = -nudge;
            QCoreApplication::processEvents();
            return focusName() == QLatin1String("other") && (!manager || XWindows::active() == xtermId.toUInt());
        };

        for (int box = 1; box <= 3; ++box) {
            bool answered = false;
            QTimer poll;
            poll.setInterval(20);
            connect(&poll, &QTimer::timeout, this, [&] {
                // Held back once it counts the box as active, as it goes
                // on from there.
                QWidget *dialog = QApplication::activeModalWidget();
                if (!dialog || !dialog->isVisible() || KeyboardFocus::focusedWindow() != dialog->winId()
                    || (manager && XWindows::active() != dialog->winId()))
                    return;
                poll.stop();
                if (manager) {
                    // Stopped while it holds the X server to itself, it would
                    // stop every program: then it goes on, and is held back
                    // at a later look.
                    if (!WindowManager::stop(manager) || !XDoTool::exec({"getmouselocation"}, 2000)) {
                        ::kill(pid_t(manager), SIGCONT);
                        poll.start();
                        return;
                    }
                }
                XWindows::askToActivate(quint32(dialog->winId()));
                answered = XDoTool::key(QStringLiteral("Return"));
            });
            poll.start();
            // Should the Return not close the box, the window manager goes
            // on and the box is closed, so that the case fails instead of
            // waiting for ever on a stopped window manager.
            bool stuck = false;
            QTimer watchdog;
            watchdog.setSingleShot(true);
            connect(&watchdog, &QTimer::timeout, this, [&] {
                stuck = true;
                if (manager)
                    ::kill(pid_t(manager), SIGCONT);
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
            watchdog.start(30000);
            ModalOnTop::ask(w.get(), QMessageBox::Information, QStringLiteral("box"), QStringLiteral("text"),
                            {QStringLiteral("OK")}, 0, 0);
            watchdog.stop();
            QVERIFY(answered);
            QVERIFY2(!stuck, "the box stayed open after its Return");
            // A round trip: all that helper asked of the X server as the
            // box went has been done when it returns.
            KeyboardFocus::focusedWindow();
            if (manager)
                ::kill(pid_t(manager), SIGCONT);
            QTRY_VERIFY_WITH_TIMEOUT(settledOnXterm(), 15000);
            const QByteArray before = typedIntoXterm();
            const QByteArray line = "past the lag " + QByteArray::number(box);
            QVERIFY(XDoTool::type(QString::fromLatin1(line), 20));
            QVERIFY(XDoTool::key("Return"));
            QTRY_COMPARE(typedIntoXterm(), before + line + "\n");
        }
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runUnderVariant<TestFocusReturn>(argc, argv);
}

#include "tst_focusreturn.moc"
