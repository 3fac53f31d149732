#include <QApplication>
#include <QX11Info>
#include <QtTest>

#include "FramebufferDisplay.h"
#include "SystemCursor.h"

#include <QProcess>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

namespace {
int g_xErrors = 0;
int countError(Display *, XErrorEvent *)
{
    ++g_xErrors;
    return 0;
}
} // namespace

// The server counts hides per client and answers a show without a hide with
// BadMatch. The test shares the connection, so a show of its own tells
// whether the pointer is hidden right now.
class TestSystemCursor : public QObject
{
    Q_OBJECT

public:
    explicit TestSystemCursor(const FramebufferDisplay *screen) : m_screen(screen) {}

private:
    static constexpr quint32 background = 0x336699;
    const FramebufferDisplay *m_screen;
    Display *m_display = nullptr;
    XErrorHandler m_oldHandler = nullptr;

    int errorsAfterSync()
    {
        XSync(m_display, False);
        const int n = g_xErrors;
        g_xErrors = 0;
        return n;
    }

    // True when the pointer is hidden for this client; leaves it as it was.
    bool serverSaysHidden()
    {
        errorsAfterSync();
        XFixesShowCursor(m_display, QX11Info::appRootWindow());
        const bool hidden = errorsAfterSync() == 0;
        if (hidden)
            XFixesHideCursor(m_display, QX11Info::appRootWindow());
        errorsAfterSync();
        return hidden;
    }

    const QPoint m_hotSpot{200, 200};
    bool arrowShown() const { return m_screen->pointerDrawnAt(m_hotSpot, background); }

private slots:
    void initTestCase()
    {
        m_display = QX11Info::display();
        QVERIFY(m_display);
        m_oldHandler = XSetErrorHandler(countError);
        FramebufferDisplay::prepareRoot(m_display, background);
    }

    void init()
    {
        QCursor::setPos(m_hotSpot);
        QTRY_COMPARE(QCursor::pos(), m_hotSpot);
        QTRY_VERIFY(arrowShown());
    }

    void cleanupTestCase() { XSetErrorHandler(m_oldHandler); }

    void sequencesRaiseNoError_data()
    {
        QTest::addColumn<QString>("steps"); // h = hide, s = show, 2 = the same on a second object
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hide") << "h" << true;
        QTest::newRow("show without hide") << "s" << false;
        QTest::newRow("hide, show") << "hs" << false;
        QTest::newRow("hide twice, show once") << "hhs" << false;
        QTest::newRow("show twice after hide") << "hss" << false;
        QTest::newRow("show, hide, hide") << "shh" << true;
        QTest::newRow("two objects, one shows") << "h2h2s" << true;
        QTest::newRow("two objects, both show") << "h2hs2s" << false;
    }

    void sequencesRaiseNoError()
    {
        QFETCH(QString, steps);
        QFETCH(bool, hidden);
        auto first = std::make_unique<SystemCursor>();
        auto second = std::make_unique<SystemCursor>();
        SystemCursor *target = first.get();
        for (const QChar step : steps) {
            if (step == QLatin1Char('2')) {
                target = second.get();
                continue;
            }
            if (step == QLatin1Char('h'))
                target->hide();
            else
                target->show();
            target = first.get();
        }
        QCOMPARE(errorsAfterSync(), 0);
        QCOMPARE(serverSaysHidden(), hidden);

        // Destroyed objects give the pointer back.
        first.reset();
        second.reset();
        QCOMPARE(errorsAfterSync(), 0);
        QVERIFY(!serverSaysHidden());
    }

    // What the user sees: the arrow leaves the screen and comes back.
    void arrowLeavesAndComesBack()
    {
        auto cursor = std::make_unique<SystemCursor>();
        cursor->hide();
        QTRY_VERIFY(!arrowShown());
        cursor->show();
        QTRY_VERIFY(arrowShown());
        cursor->hide();
        QTRY_VERIFY(!arrowShown());
        cursor.reset();
        QTRY_VERIFY(arrowShown());
    }

    // A program that dies without a word never leaves the desktop without
    // a pointer: the server gives the arrow back with the connection.
    void arrowComesBackWhenTheHiderIsKilled()
    {
        QProcess hider;
        hider.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hider.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hide-arrow")});
        QVERIFY(hider.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += hider.readAll()).contains("hidden"), 20000);
        QTRY_VERIFY(!arrowShown());
        hider.kill(); // SIGKILL: no destructor, no exit handler runs
        QVERIFY(hider.waitForFinished());
        QCOMPARE(hider.exitStatus(), QProcess::CrashExit);
        QTRY_VERIFY(arrowShown());
    }

    void stateFollowsCalls()
    {
        SystemCursor cursor;
        QVERIFY(!cursor.isHidden());
        cursor.hide();
        QVERIFY(cursor.isHidden());
        cursor.show();
        QVERIFY(!cursor.isHidden());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--hide-arrow") == 0) {
        // The process the test kills: hides the arrow and waits.
        QApplication app(argc, argv);
        SystemCursor cursor;
        cursor.hide();
        XSync(QX11Info::display(), False);
        fputs(cursor.isHidden() ? "hidden\n" : "failed\n", stdout);
        fflush(stdout);
        return app.exec();
    }
    FramebufferDisplay screen;
    if (!screen.start(640, 480)) {
        fputs("could not start Xvfb with -fbdir\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    TestSystemCursor test(&screen);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemcursor.moc"
