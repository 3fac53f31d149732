#include <QApplication>
#include <QX11Info>
#include <QtTest>

#include "SystemCursor.h"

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

private:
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

private slots:
    void initTestCase()
    {
        m_display = QX11Info::display();
        QVERIFY(m_display);
        m_oldHandler = XSetErrorHandler(countError);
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

QTEST_MAIN(TestSystemCursor)

#include "tst_systemcursor.moc"
