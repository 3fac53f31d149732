#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include "QxtGlobalShortcut.h"
#include "XDoTool.h"

#include <cstdio>
#include <memory>

// Started with --grab <sequence>, the test binary becomes another X client
// that holds a hot key until it is killed.
class TestGlobalShortcut : public QObject
{
    Q_OBJECT

private:
    static std::unique_ptr<QProcess> startHolder(const QString &sequence, QByteArray *answer)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grab"), sequence});
        if (!p->waitForStarted(5000) || !p->waitForReadyRead(10000))
            return nullptr;
        *answer = p->readAll().trimmed();
        return p;
    }

    static void stopHolder(std::unique_ptr<QProcess> &p)
    {
        if (!p)
            return;
        p->kill();
        p->waitForFinished();
    }

    std::unique_ptr<QLineEdit> m_focus;

private slots:
    void initTestCase()
    {
        // Another window has the keyboard focus while the keys are typed.
        m_focus = std::make_unique<QLineEdit>();
        m_focus->show();
        m_focus->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_focus.get()));
    }

    void cleanupTestCase() { m_focus.reset(); }

    void firesFromAnyWindow_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("keys");
        // Lock keys switched on while the keys are pressed.
        QTest::addColumn<QStringList>("locks");
        const QStringList none;
        const QStringList numLock{"Num_Lock"};
        QTest::newRow("ctrl+alt+m") << "Ctrl+Alt+M" << "ctrl+alt+m" << none;
        QTest::newRow("ctrl+alt+m, NumLock on") << "Ctrl+Alt+M" << "ctrl+alt+m" << numLock;
        QTest::newRow("ctrl+alt+m, CapsLock on") << "Ctrl+Alt+M" << "ctrl+alt+m" << QStringList{"Caps_Lock"};
        QTest::newRow("alt+z, CapsLock and NumLock on") << "Alt+Z" << "alt+z" << QStringList{"Caps_Lock", "Num_Lock"};
        QTest::newRow("Enter is Return") << "Ctrl+Alt+Enter" << "ctrl+alt+Return" << none;
        QTest::newRow("Enter is keypad Enter") << "Ctrl+Alt+Enter" << "ctrl+alt+KP_Enter" << none;
        QTest::newRow("shift+up, NumLock on") << "Shift+Up" << "shift+Up" << numLock;
        QTest::newRow("alt+F1") << "Alt+F1" << "alt+F1" << none;
        QTest::newRow("alt+1") << "Alt+1" << "alt+1" << none;
        QTest::newRow("alt+space") << "Alt+Space" << "alt+space" << none;
    }

    void firesFromAnyWindow()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, keys);
        QFETCH(QStringList, locks);

        QxtGlobalShortcut shortcut(QKeySequence(sequence, QKeySequence::NativeText));
        QCOMPARE(shortcut.shortcut(), QKeySequence(sequence));
        QVERIFY(shortcut.isEnabled());
        QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);

        for (const QString &lock : locks)
            QVERIFY(XDoTool::key(lock));
        QVERIFY(XDoTool::key(keys));
        for (const QString &lock : locks)
            QVERIFY(XDoTool::key(lock));
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(m_focus->text().isEmpty());
    }

    // The key moves to another key code: the shortcut follows it. The
    // change reaches us as an event some time after xmodmap returns, so the
    // key is pressed until the shortcut answers.
    void followsKeyboardMapChanges_data()
    {
        QTest::addColumn<QString>("mKeyCode");
        QTest::addColumn<QString>("commaKeyCode");
        QTest::newRow("moved") << "59" << "58";
        QTest::newRow("moved back") << "58" << "59";
    }

    void followsKeyboardMapChanges()
    {
        QFETCH(QString, mKeyCode);
        QFETCH(QString, commaKeyCode);
        QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M")));
        QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
        QCOMPARE(QProcess::execute(QStringLiteral("xmodmap"),
                                   {QStringLiteral("-e"), QStringLiteral("keycode %1 = comma less").arg(commaKeyCode),
                                    QStringLiteral("-e"), QStringLiteral("keycode %1 = m M").arg(mKeyCode)}),
                 0);
        QTRY_VERIFY((XDoTool::key(QStringLiteral("ctrl+alt+m")), !spy.isEmpty()));
        // Let every press sent meanwhile arrive here, not in the next test.
        QxtGlobalShortcut sentinel(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
        QSignalSpy sentinelSpy(&sentinel, &QxtGlobalShortcut::activated);
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+alt+k")));
        QTRY_COMPARE(sentinelSpy.count(), 1);
    }

    void otherModifiersDoNotFire()
    {
        QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M")));
        QxtGlobalShortcut sentinel(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
        QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
        QSignalSpy sentinelSpy(&sentinel, &QxtGlobalShortcut::activated);
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+shift+alt+m")));
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+alt+k")));
        QTRY_COMPARE(sentinelSpy.count(), 1);
        QCOMPARE(spy.count(), 0);
    }

    void keyHeldByAnotherClientIsRefused()
    {
        QByteArray answer;
        auto holder = startHolder(QStringLiteral("Ctrl+Alt+M"), &answer);
        QVERIFY(holder);
        QCOMPARE(answer, QByteArray("held"));

        QxtGlobalShortcut shortcut;
        QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M"))));
        QCOMPARE(shortcut.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
        // A refused key leaves no half grab behind, and other keys still work.
        QxtGlobalShortcut other(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
        QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
        QSignalSpy otherSpy(&other, &QxtGlobalShortcut::activated);
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+alt+m")));
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+alt+k")));
        QTRY_COMPARE(otherSpy.count(), 1);
        QCOMPARE(spy.count(), 0);

        stopHolder(holder);
        // The server lets go of a dead client's grabs once it sees the
        // connection close.
        QTRY_VERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M"))));
    }

    // Two hot keys set to the same key both fire, and switching one off
    // leaves the other working.
    void sharedKeyKeepsWorking_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("one disabled") << false;
        QTest::newRow("one destroyed") << true;
    }

    void sharedKeyKeepsWorking()
    {
        QFETCH(bool, destroy);
        QxtGlobalShortcut stays(QKeySequence(QStringLiteral("Alt+Space")));
        auto leaves = std::make_unique<QxtGlobalShortcut>();
        QVERIFY(leaves->setShortcut(QKeySequence(QStringLiteral("Alt+Space"))));
        QSignalSpy staysSpy(&stays, &QxtGlobalShortcut::activated);
        QSignalSpy leavesSpy(leaves.get(), &QxtGlobalShortcut::activated);
        QVERIFY(XDoTool::key(QStringLiteral("alt+space")));
        QTRY_COMPARE(staysSpy.count(), 1);
        QTRY_COMPARE(leavesSpy.count(), 1);

        if (destroy)
            leaves.reset();
        else
            leaves->setEnabled(false);
        QVERIFY(XDoTool::key(QStringLiteral("alt+space")));
        QTRY_COMPARE(staysSpy.count(), 2);
        QCOMPARE(leavesSpy.count(), 1);
    }

    void unusableSequencesAreRefused_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::newRow("empty") << QKeySequence();
        QTest::newRow("malformed") << QKeySequence(QStringLiteral("Ctrl+Alt+Nonsense"));
        QTest::newRow("no such key") << QKeySequence(Qt::CTRL + Qt::Key_LaunchMedia);
    }

    void unusableSequencesAreRefused()
    {
        QFETCH(QKeySequence, sequence);
        QxtGlobalShortcut shortcut;
        QVERIFY(!shortcut.setShortcut(sequence));
    }

    // Disabled or destroyed, the shortcut fires nothing and lets go of the key,
    // so another program can take it.
    void releasesTheKey_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("disabled") << false;
        QTest::newRow("destroyed") << true;
    }

    void releasesTheKey()
    {
        QFETCH(bool, destroy);
        auto shortcut = std::make_unique<QxtGlobalShortcut>(QKeySequence(QStringLiteral("Alt+X")));
        QSignalSpy spy(shortcut.get(), &QxtGlobalShortcut::activated);
        QxtGlobalShortcut sentinel(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
        QSignalSpy sentinelSpy(&sentinel, &QxtGlobalShortcut::activated);

        if (destroy) {
            shortcut.reset();
        } else {
            shortcut->setDisabled(true);
            QVERIFY(!shortcut->isEnabled());
            QVERIFY(XDoTool::key(QStringLiteral("alt+x")));
            QVERIFY(XDoTool::key(QStringLiteral("ctrl+alt+k")));
            QTRY_COMPARE(sentinelSpy.count(), 1);
            QCOMPARE(spy.count(), 0);
        }

        QByteArray answer;
        auto holder = startHolder(QStringLiteral("Alt+X"), &answer);
        QVERIFY(holder);
        QCOMPARE(answer, QByteArray("held"));
        if (!destroy) {
            // Enabling again cannot take the key while the other client has it.
            shortcut->setEnabled(true);
            QVERIFY(!shortcut->setShortcut(QKeySequence(QStringLiteral("Alt+X"))));
        }
        stopHolder(holder);
        if (!destroy) {
            QTRY_VERIFY(shortcut->setShortcut(QKeySequence(QStringLiteral("Alt+X"))));
            QVERIFY(XDoTool::key(QStringLiteral("alt+x")));
            QTRY_COMPARE(spy.count(), 1);
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--grab") == 0) {
        QApplication app(argc, argv);
        QxtGlobalShortcut holder;
        const bool ok = holder.setShortcut(QKeySequence(QString::fromLocal8Bit(argv[2])));
        fputs(ok ? "held\n" : "refused\n", stdout);
        fflush(stdout);
        return app.exec();
    }
    QApplication app(argc, argv);
    TestGlobalShortcut t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_globalshortcut.moc"
