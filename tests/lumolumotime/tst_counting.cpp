/*
 * Tests the timer's counting by calling its one-second slot directly, while minutes and direction
 * are set through the real spin box and check box and runs are started and stopped with the begin
 * button. The clock is read back as six digits through TimerKit::shown. The time-up box opens
 * inside a tick, so a BoxWatch made before that tick catches it, records its title and text, and
 * closes it. Each test that builds a MyTest window waits for it to be exposed before sending
 * input. The alarm test sets the media back end's environment before the tick that creates the
 * alarm player.
 */
#include <QCheckBox>
#include <QMediaPlaylist>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "ClockDigits.h"
#include "MyTest.h"
#include "TimerKit.h"

using namespace TimerKit;

// The count, driven tick by tick through the same slot the one-second timer
// calls, so a 300-minute run takes no real time.
class TestCounting : public QObject
{
    Q_OBJECT

private:
    static void setMinutes(MyTest &w, int minutes)
    {
        auto *spin = w.findChild<QSpinBox *>(QStringLiteral("spinBox"));
        spin->setFocus();
        // Ctrl+A selects the whole text, so the typed number replaces the current value instead of
        // being inserted into it.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(minutes));
        QCOMPARE(spin->value(), minutes);
    }

    static void setCountDown(MyTest &w, bool down)
    {
        auto *box = w.findChild<QCheckBox *>(QStringLiteral("checkBox"));
        // A click toggles the box, so clicking only on a mismatch leaves a box already in the
        // wanted state as it is.
        if (box->isChecked() != down)
            QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), down);
    }

    static void clickBegin(MyTest &w) { QTest::mouseClick(button(w, "begin"), Qt::LeftButton); }

    static void ticks(MyTest &w, int n)
    {
        // Each call runs one tick to its end. A tick that brings the time-up box returns only once
        // the box is closed, so a BoxWatch must exist before such a call.
        for (int i = 0; i < n; ++i)
            w.onTimerTimeout();
    }

    // Idle means all zero digits, the begin button unchecked with its idle label, and the
    // one-second timer stopped.
    static void verifyIdle(const MyTest &w)
    {
        QCOMPARE(shown(w), QStringLiteral("000000"));
        QCOMPARE(button(w, "begin")->text(), QStringLiteral("开始"));
        QVERIFY(!button(w, "begin")->isChecked());
        QVERIFY(!w.isTicking());
    }

private slots:
    void digits_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("digits");
        QTest::newRow("zero") << 0 << "000000";
        QTest::newRow("9 s") << 9 << "000009";
        QTest::newRow("59 s") << 59 << "000059";
        // Each row gives hours, minutes and seconds as two digits each: 3599 s is 0 h 59 min 59 s,
        // so 005959, and 36000 s fills both hour digits, so 100000.
        QTest::newRow("1 min") << 60 << "000100";
        QTest::newRow("10 min") << 600 << "001000";
        QTest::newRow("59:59") << 3599 << "005959";
        QTest::newRow("1 h") << 3600 << "010000";
        QTest::newRow("4:59:59") << 17999 << "045959";
        QTest::newRow("5 h") << 18000 << "050000";
        QTest::newRow("9:59:59") << 35999 << "095959";
        QTest::newRow("10 h") << 36000 << "100000";
    }

    void digits()
    {
        QFETCH(int, seconds);
        QFETCH(QString, digits);
        QString text;
        // clockDigits yields one digit per element in display order; joining them allows a single
        // string comparison.
        for (int d : clockDigits(seconds))
            text += QString::number(d);
        QCOMPARE(text, digits);
    }

    void fullRun_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // "first" is the display after one tick and "last" after minutes*60 ticks. For 1 min down,
        // one tick leaves 59 s, so 000059, and 60 ticks leave 000000.
        QTest::newRow("1 min down") << 1 << true << "000059" << "000000";
        QTest::newRow("1 min up") << 1 << false << "000001" << "000100";
        QTest::newRow("300 min down") << 300 << true << "045959" << "000000";
        QTest::newRow("300 min up") << 300 << false << "000001" << "050000";
    }

    // From the start to the time-up box and back to idle.
    void fullRun()
    {
        QFETCH(int, minutes);
        QFETCH(bool, down);
        QFETCH(QString, first);
        QFETCH(QString, last);

        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMinutes(w, minutes);
        setCountDown(w, down);
        verifyIdle(w);

        clickBegin(w);
        // A start resets the display to zeros and does not advance it before the first tick.
        QCOMPARE(shown(w), QStringLiteral("000000"));
        QCOMPARE(button(w, "begin")->text(), QStringLiteral("停止"));
        QVERIFY(button(w, "begin")->isChecked());
        QVERIFY(w.isTicking());
        QCOMPARE(w.tickInterval(), 1000);

        ticks(w, 1);
        QCOMPARE(shown(w), first);
        // After minutes*60-1 ticks in all, the display must not yet show the goal. For 1 min down,
        // 59 ticks still show 000001.
        ticks(w, minutes * 60 - 2);
        QVERIFY(shown(w) != last);
        ticks(w, 1);
        QCOMPARE(shown(w), last);
        // Reaching the goal only shows it: no alarm player exists yet, and the alarm and box come
        // with the following tick.
        QVERIFY(!w.alarm());

        bool tickingInBox = true;
        BoxWatch watch([&](QMessageBox *box) {
            // Read while the box is open: the count must already be stopped by then.
            tickingInBox = w.isTicking();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        ticks(w, 1);
        QCOMPARE(watch.boxes, 1);
        QCOMPARE(watch.forced, 0);
        QVERIFY(watch.active);
        QCOMPARE(watch.title, QStringLiteral("温馨提醒："));
        QCOMPARE(watch.text, QStringLiteral("时间已到，计时结束！"));
        QVERIFY(!tickingInBox);
        // Closing the box stops the alarm, while the player itself is still there.
        QCOMPARE(w.alarm()->state(), QMediaPlayer::StoppedState);
        verifyIdle(w);
    }

    void stopAndRestart_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("afterTen");
        QTest::addColumn<QString>("afterRestart");
        // The spin box starts at 3 minutes. Ten ticks down leave 170 s, so 000250; a restart
        // counts from the full 180 s, so its first tick shows 179 s, 000259. Count-up simply
        // starts over at 000001.
        QTest::newRow("down") << true << "000250" << "000259";
        QTest::newRow("up") << false << "000010" << "000001";
    }

    void stopAndRestart()
    {
        QFETCH(bool, down);
        QFETCH(QString, afterTen);
        QFETCH(QString, afterRestart);

        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setCountDown(w, down);
        clickBegin(w);
        ticks(w, 10);
        QCOMPARE(shown(w), afterTen);

        // A second click stops the run and returns the window to idle.
        clickBegin(w);
        verifyIdle(w);

        clickBegin(w);
        QCOMPARE(shown(w), QStringLiteral("000000"));
        ticks(w, 1);
        QCOMPARE(shown(w), afterRestart);
    }

    // The minutes are read at a start only.
    void minutesChangedDuringRun()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMinutes(w, 1);
        setCountDown(w, true);
        clickBegin(w);
        ticks(w, 1);
        setMinutes(w, 5);
        ticks(w, 1);
        // The run still counts against the 60 s read at its start: two ticks leave 58 s.
        QCOMPARE(shown(w), QStringLiteral("000058"));

        // A stop and a new start read the 5 minutes, so the first tick shows 299 s, 000459.
        clickBegin(w);
        clickBegin(w);
        ticks(w, 1);
        QCOMPARE(shown(w), QStringLiteral("000459"));
    }

    // The direction is read at every tick: checking the box mid count-up
    // counts the goal down from where it stands; unchecking resumes the
    // count-up against the lowered goal.
    void modeChangedDuringRun()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setCountDown(w, false);
        clickBegin(w);
        ticks(w, 5);
        QCOMPARE(shown(w), QStringLiteral("000005"));

        setCountDown(w, true);
        ticks(w, 1);
        // Counting down starts from the 3-minute goal of 180 s, not from the 5 s counted: one tick
        // lowers the goal to 179 s, 000259.
        QCOMPARE(shown(w), QStringLiteral("000259"));
        ticks(w, 1);
        QCOMPARE(shown(w), QStringLiteral("000258"));

        setCountDown(w, false);
        // The count-up resumes at 5, now against the goal of 178 s left by the two down ticks.
        ticks(w, 1);
        QCOMPARE(shown(w), QStringLiteral("000006"));
        // 172 more ticks reach 178 s, which the display shows as 000258.
        ticks(w, 178 - 6);
        QCOMPARE(shown(w), QStringLiteral("000258"));

        BoxWatch watch;
        // The tick after the goal brings the box, and the default watch clicks its OK.
        ticks(w, 1);
        QCOMPARE(watch.boxes, 1);
        verifyIdle(w);
    }

    // A second run after a time-up counts from zero for its own full time,
    // with one new alarm and one box.
    void secondRunAfterTimeUp()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMinutes(w, 1);
        // One watch serves both runs, so its counters add up across them.
        BoxWatch watch;

        clickBegin(w);
        // The default direction is up: 60 ticks reach 000100, and the 61st brings the box.
        ticks(w, 61);
        QCOMPARE(watch.boxes, 1);
        // The QPointer turns null once the player is deleted, which shows later whether the first
        // run's player is still alive.
        QPointer<QMediaPlayer> firstAlarm = w.alarm();
        QVERIFY(firstAlarm);

        // The window is idle after the box, so one click starts a new run from zero.
        clickBegin(w);
        ticks(w, 1);
        QCOMPARE(shown(w), QStringLiteral("000001"));
        ticks(w, 59);
        QCOMPARE(shown(w), QStringLiteral("000100"));
        QCOMPARE(watch.boxes, 1);
        ticks(w, 1);
        QCOMPARE(watch.boxes, 2);
        QCOMPARE(watch.forced, 0);
        // By the second time-up, the first run's player is gone and a new one exists.
        QVERIFY(!firstAlarm);
        QVERIFY(w.alarm());
        verifyIdle(w);
    }

    void alarm_data()
    {
        QTest::addColumn<QByteArray>("sink");
        QTest::addColumn<bool>("device");
        // fakesink takes the sound as fast as it is decoded, so a loop
        // shows without waiting for the sound's real length.
        QTest::newRow("sound device") << QByteArray("fakesink") << true;
        QTest::newRow("no sound device") << QByteArray() << false;
    }

    // Where a sound device takes the alarm, it plays and starts again while
    // the box is open; with no device the box still comes and the run ends
    // the same way.
    void alarm()
    {
        QFETCH(QByteArray, sink);
        QFETCH(bool, device);
        // The media back end reads both for every new player.
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse");
        // Unsetting the variable for an empty sink keeps a value left by the earlier row out of
        // this player.
        if (sink.isEmpty())
            qunsetenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK");
        else
            qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", sink);

        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMinutes(w, 1);
        setCountDown(w, true);
        clickBegin(w);

        QUrl url;
        bool ended = false;
        bool looped = false;
        QString failure;
        BoxWatch watch([&](QMessageBox *box) {
            QMediaPlayer *player = w.alarm();
            // "ended" latches at the first end of media, and "looped" latches when the media is
            // buffered again after that, meaning playback has started over.
            connect(player, &QMediaPlayer::mediaStatusChanged, this, [&](QMediaPlayer::MediaStatus s) {
                ended = ended || s == QMediaPlayer::EndOfMedia;
                looped = looped || (ended && s == QMediaPlayer::BufferedMedia);
            });
            // Read inside the box, where w.alarm() holds the player made at this time-up.
            url = player->playlist()->media(0).request().url();
            if (device) {
                // A timeout, an error, or a player that is no longer playing after its loop each
                // records a failure.
                if (!QTest::qWaitFor([&] { return looped || player->error(); }, 15000))
                    failure = QStringLiteral("the alarm did not start again");
                else if (player->error())
                    failure = player->errorString();
                else if (player->state() != QMediaPlayer::PlayingState)
                    failure = QStringLiteral("the alarm stopped with the box open");
            }
            // OK is clicked even after a failure, so the tick returns, forced stays 0, and the
            // failure is reported by QVERIFY2 below.
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        ticks(w, 61);
        QCOMPARE(watch.boxes, 1);
        QCOMPARE(watch.forced, 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // An address with a path from the root, which every media back end
        // resolves within the resources.
        QCOMPARE(url.scheme(), QStringLiteral("qrc"));
        QVERIFY2(url.path().startsWith(QLatin1Char('/')), qPrintable(url.toString()));
        // Closing the box stops the player, whether or not a device took the sound.
        QCOMPARE(w.alarm()->state(), QMediaPlayer::StoppedState);
        verifyIdle(w);
    }
};

// QTEST_MAIN supplies main. It creates the application object and runs each private slot of
// TestCounting as a test, with each _data slot feeding rows to its test.
QTEST_MAIN(TestCounting)
#include "tst_counting.moc"
