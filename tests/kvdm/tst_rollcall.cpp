#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include "Dialog.h"
#include "RollCallDraw.h"
#include "RollCallSound.h"
#include "ScreenPixels.h"

// The roll-call window driven by real clicks and keys on the X server.
class TestRollCall : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    template<typename T>
    static T *child(const Dialog &d, const char *name)
    {
        T *w = d.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static void shown(Dialog &d)
    {
        d.show();
        if (!QTest::qWaitForWindowExposed(&d))
            qFatal("window not exposed");
    }

    // A seed whose first value draws index `wanted` or beyond among `count`.
    static quint32 seedDrawingAtLeast(int wanted, int count)
    {
        for (quint32 seed = 1;; ++seed) {
            QRandomGenerator probe(seed);
            if (RollCallDraw::scale(probe.generate(), count) >= wanted)
                return seed;
        }
    }

    // The values behind "学号：n" / the names behind "姓名：x".
    static QStringList stripped(const QSignalSpy &spy, const QString &prefix)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy) {
            const QString text = args.at(0).toString();
            if (!text.startsWith(prefix))
                return {QStringLiteral("bad frame: ") + text};
            out << text.mid(prefix.size());
        }
        return out;
    }

    // Runs `action` once `ready` holds, polling from the event loop so that
    // a modal loop showing a window is never blocked. After 20 s whatever
    // modal is still open is closed, so a failure ends the test instead of
    // hanging it.
    template<typename P, typename F>
    void once(P ready, F action)
    {
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [poll, ready, action] {
            if (!poll->isActive() || !ready())
                return;
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start();
        QPointer<QTimer> guard(poll);
        QTimer::singleShot(20000, this, [guard] {
            if (!guard || !guard->isActive())
                return;
            guard->stop();
            while (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
    }

    template<typename T, typename F>
    void whenModal(F handle)
    {
        // Exposed: shown by the server, so its modal loop is running.
        once([] {
                 auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
                 return w && w->windowHandle() && w->windowHandle()->isExposed();
             },
             [handle] { handle(qobject_cast<T *>(QApplication::activeModalWidget())); });
    }

    // Picks `file` in an open file dialog: its path goes into the file name
    // box and the dialog's "Open" button is clicked. (Typed keys open the
    // box's completion list, which takes a Return for itself whenever it
    // has come up in time, so the dialog stayed open on a loaded machine.)
    static void pick(QFileDialog *dialog, const QString &file)
    {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(file);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QAbstractButton *open = buttons->button(QDialogButtonBox::Open);
        QVERIFY(open);
        QTRY_VERIFY(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
    }

    static QWidget *visibleToolTip()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible())
                return w;
        }
        return nullptr;
    }

    // Root's children bottom to top; -1 when the window is not one of them.
    static int stackIndex(const QWidget *w)
    {
        xcb_connection_t *c = QX11Info::connection();
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, QX11Info::appRootWindow()), nullptr);
        if (!tree)
            return -1;
        const xcb_window_t *kids = xcb_query_tree_children(tree);
        // The native window of now: a tool tip's is made anew when it moves
        // to its screen, and the widget's cached id goes stale.
        const xcb_window_t id = w->windowHandle() ? xcb_window_t(w->windowHandle()->winId()) : 0;
        int index = -1;
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (kids[i] == id)
                index = i;
        }
        free(tree);
        return index;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void startsInNumberMode()
    {
        Dialog d;
        shown(d);
        QCOMPARE(d.windowTitle(), QStringLiteral("lumo随机点名，支持学号或姓名"));
        QVERIFY(d.isByNumber());
        QCOMPARE(d.currentClassSize(), 50);
        QCOMPARE(child<QLineEdit>(d, "lineEdit")->text(), QStringLiteral("50"));
        QCOMPARE(child<QLabel>(d, "label")->text(), QStringLiteral("谁是大惊喜？"));
        QVERIFY(child<QWidget>(d, "xh")->isVisible());
        QVERIFY(!child<QWidget>(d, "xm")->isVisible());
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(d.sound()->isLoaded());
        QVERIFY(!d.windowIcon().pixmap(32).isNull());
        // The Chinese texts need a font with their glyphs.
        QVERIFY(!QFontDatabase().families(QFontDatabase::SimplifiedChinese).isEmpty());
        // Raising is paced, not a flood of requests to the X server.
        QVERIFY(d.keepOnTopTimer()->isActive());
        QVERIFY(d.keepOnTopTimer()->interval() >= 100);
    }

    void numberDraw_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("size");
        QTest::newRow("one pupil") << "1" << 1;
        QTest::newRow("small class") << "7" << 7;
        QTest::newRow("default class") << "50" << 50;
    }
    // Click the start button: the numbers count up from 1, each one shown,
    // and stop on the drawn one within 1..N.
    void numberDraw()
    {
        QFETCH(QString, box);
        QFETCH(int, size);
        Dialog d;
        shown(d);
        auto *edit = child<QLineEdit>(d, "lineEdit");
        edit->selectAll();
        QTest::keyClicks(edit, box);
        QCOMPARE(d.currentClassSize(), size);

        QRandomGenerator random(seedDrawingAtLeast(qMin(size, 5) - 1, size));
        d.draw()->setRandomGenerator(&random);
        auto *label = child<QLabel>(d, "label");
        QStringList shownTexts;
        connect(d.draw(), &RollCallDraw::frameShown, &d, [&] { shownTexts << label->text(); });
        QSignalSpy finished(d.draw(), &RollCallDraw::finished);
        QTest::mouseClick(child<QPushButton>(d, "begin"), Qt::LeftButton);
        QVERIFY(d.draw()->isRunning());
        QVERIFY(finished.wait(size * RollCallDraw::stepMs + 10000));
        QVERIFY(!d.draw()->isRunning());

        const int drawn = shownTexts.isEmpty() ? 0 : shownTexts.last().mid(3).toInt();
        QVERIFY2(drawn >= qMin(size, 5) && drawn <= size, qPrintable(shownTexts.join(',')));
        QStringList expected;
        for (int i = 1; i <= drawn; ++i)
            expected << QStringLiteral("学号：%1").arg(i);
        QCOMPARE(shownTexts, expected);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toString(), QStringLiteral("学号：%1").arg(drawn));
        QCOMPARE(label->text(), QStringLiteral("学号：%1").arg(drawn));
    }

    // A draw of 203 shows 1, 2, …, 203, one every 100 ms, and so lasts
    // 20.3 s; the chime's signal comes after the last value's own wait.
    void drawOf203Takes20Seconds()
    {
        Dialog d;
        shown(d);
        auto *edit = child<QLineEdit>(d, "lineEdit");
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("203"));
        QRandomGenerator random(seedDrawingAtLeast(202, 203));
        d.draw()->setRandomGenerator(&random);
        auto *label = child<QLabel>(d, "label");
        QElapsedTimer clock;
        QStringList texts;
        QVector<qint64> at;
        connect(d.draw(), &RollCallDraw::frameShown, &d, [&] {
            texts << label->text();
            at << clock.elapsed();
        });
        qint64 finishedAt = -1;
        connect(d.draw(), &RollCallDraw::finished, &d, [&] { finishedAt = clock.elapsed(); });
        clock.start();
        QTest::mouseClick(child<QPushButton>(d, "begin"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(finishedAt >= 0, 60000);

        QStringList expected;
        for (int i = 1; i <= 203; ++i)
            expected << QStringLiteral("学号：%1").arg(i);
        QCOMPARE(texts, expected);
        // Never early: value i + 1 comes i steps after the first (2 ms for
        // the clocks' rounding); late only as much as a busy machine is.
        for (int i = 0; i < at.size(); ++i)
            QVERIFY2(at.at(i) - at.first() >= i * 100 - 2, qPrintable(QStringLiteral("value %1 at %2 ms")
                                                                          .arg(i + 1)
                                                                          .arg(at.at(i) - at.first())));
        QVERIFY2(finishedAt - at.first() >= 20300 - 2, qPrintable(QString::number(finishedAt - at.first())));
        QVERIFY2(finishedAt - at.first() < 20300 + 10000, qPrintable(QString::number(finishedAt - at.first())));
        QCOMPARE(label->text(), QStringLiteral("学号：203"));
    }

    // A click on the start button during a draw starts a second draw, which
    // runs to its end with its own chime; then the first goes on from where
    // it stood, ends on its own value with its own chime, and the label
    // keeps that value.
    void secondDrawRunsInsideTheFirst()
    {
        Dialog d;
        shown(d);
        auto *edit = child<QLineEdit>(d, "lineEdit");
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("10"));
        // A seed whose first value draws 7 or more and whose second draws 2 or more.
        quint32 seed = 1;
        int first = 0, second = 0;
        for (;; ++seed) {
            QRandomGenerator probe(seed);
            first = RollCallDraw::scale(probe.generate(), 10) + 1;
            second = RollCallDraw::scale(probe.generate(), 10) + 1;
            if (first >= 7 && second >= 2)
                break;
        }
        QRandomGenerator random(seed);
        d.draw()->setRandomGenerator(&random);
        auto *label = child<QLabel>(d, "label");
        auto *begin = child<QPushButton>(d, "begin");
        QStringList events;
        connect(d.draw(), &RollCallDraw::frameShown, &d, [&] {
            events << label->text();
            if (label->text() == QStringLiteral("学号：3") && !events.contains(QStringLiteral("click")))
                QTimer::singleShot(0, &d, [&] {
                    events << QStringLiteral("click");
                    QTest::mouseClick(begin, Qt::LeftButton);
                });
        });
        connect(d.draw(), &RollCallDraw::finished, &d, [&](const QString &text) { events << "end " + text; });
        QTest::mouseClick(begin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!d.draw()->isRunning(), 30000);

        QStringList expected{"学号：1", "学号：2", "学号：3", "click"};
        for (int i = 1; i <= second; ++i)
            expected << QStringLiteral("学号：%1").arg(i);
        expected << QStringLiteral("end 学号：%1").arg(second);
        for (int i = 4; i <= first; ++i)
            expected << QStringLiteral("学号：%1").arg(i);
        expected << QStringLiteral("end 学号：%1").arg(first);
        QCOMPARE(events, expected);
        QCOMPARE(label->text(), QStringLiteral("学号：%1").arg(first));
    }

    void drawRange_data()
    {
        QTest::addColumn<quint32>("r");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("lowest") << 0u << 50 << 0;
        QTest::newRow("highest") << 0xFFFFFFFFu << 50 << 49;
        QTest::newRow("middle") << 0x80000000u << 50 << 25;
        QTest::newRow("one") << 0xFFFFFFFFu << 1 << 0;
    }
    void drawRange()
    {
        QFETCH(quint32, r);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(RollCallDraw::scale(r, count), index);
    }

    void classSizeBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("size");
        QTest::newRow("number") << "30" << 30;
        QTest::newRow("zero") << "0" << 50;
        QTest::newRow("negative") << "-2" << 50;
        QTest::newRow("nothing") << "" << 50;
        QTest::newRow("letters") << "abc" << 50;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        QTest::newRow("overflow") << "99999999999" << 50;
    }
    // Bad values keep the last good class size and stay in the box as typed.
    void classSizeBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, size);
        Dialog d;
        shown(d);
        auto *edit = child<QLineEdit>(d, "lineEdit");
        // Pasted, so that no shorter prefix of the value passes through the box.
        QApplication::clipboard()->setText(typed);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(d.currentClassSize(), size);
    }

    void plusAndMinus_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("size");
        QTest::newRow("minus on 1") << "1" << "minusBtn" << "0" << 1;
        QTest::newRow("minus on 0") << "0" << "minusBtn" << "-1" << 1;
        QTest::newRow("plus on text") << "abc" << "plusBtn" << "1" << 1;
        QTest::newRow("plus") << "50" << "plusBtn" << "51" << 51;
        QTest::newRow("plus past int max") << "2147483647" << "plusBtn" << "2147483648" << 2147483647;
        QTest::newRow("minus past int min") << "-2147483648" << "minusBtn" << "-2147483649" << 1;
    }
    void plusAndMinus()
    {
        QFETCH(QString, start);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(int, size);
        Dialog d;
        TestRollCall::shown(d);
        auto *edit = child<QLineEdit>(d, "lineEdit");
        edit->setText(QStringLiteral("1"));
        edit->setText(start);
        QTest::mouseClick(child<QPushButton>(d, button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(d.currentClassSize(), size);
    }

    void modeSwitch()
    {
        Dialog d;
        shown(d);
        auto *label = child<QLabel>(d, "label");
        auto *byName = child<QRadioButton>(d, "radioButton_2");
        QTest::mouseClick(byName, Qt::LeftButton);
        QVERIFY(!d.isByNumber());
        QVERIFY(child<QWidget>(d, "xm")->isVisible());
        QVERIFY(!child<QWidget>(d, "xh")->isVisible());
        QCOMPARE(child<QLabel>(d, "label_3")->text(), QStringLiteral("请导入学生数据！"));
        QCOMPARE(child<QPushButton>(d, "loadData")->text(), QStringLiteral("导入数据"));

        QVERIFY(d.importFile(writeFile(QStringLiteral("三年级2班.txt"), "张三\n李四\n")));
        QCOMPARE(child<QLabel>(d, "label_3")->text(), QStringLiteral("三年级2班数据导入成功，开始点名吧！"));
        label->setText(QStringLiteral("x"));
        QTest::mouseClick(child<QRadioButton>(d, "radioButton"), Qt::LeftButton);
        QVERIFY(d.isByNumber());
        QCOMPARE(label->text(), QStringLiteral("谁是大惊喜？"));
        QCOMPARE(child<QLineEdit>(d, "lineEdit")->text(), QStringLiteral("2"));
        QCOMPARE(d.currentClassSize(), 2);
        QTest::mouseClick(byName, Qt::LeftButton);
        QCOMPARE(child<QLabel>(d, "label_3")->text(), QStringLiteral("三年级2班数据导入成功，开始点名吧！"));
        QCOMPARE(child<QPushButton>(d, "loadData")->text(), QStringLiteral("重新导入"));
    }

    // Names are walked from the first and the label ends on the drawn one,
    // shown as the plain text of the file, never as markup.
    void nameDraw()
    {
        Dialog d;
        shown(d);
        const QStringList names = {QStringLiteral("<b>张三</b>"), QStringLiteral("李四"),
                                   QStringLiteral("<img src=\"/nonexistent.png\">"),
                                   QStringLiteral("王五")};
        QVERIFY(d.importFile(writeFile(QStringLiteral("names.txt"), names.join('\n').toUtf8())));
        QTest::mouseClick(child<QRadioButton>(d, "radioButton_2"), Qt::LeftButton);
        QRandomGenerator random(seedDrawingAtLeast(3, 4));
        d.draw()->setRandomGenerator(&random);
        QSignalSpy frames(d.draw(), &RollCallDraw::frameShown);
        QSignalSpy finished(d.draw(), &RollCallDraw::finished);
        QTest::mouseClick(child<QPushButton>(d, "begin"), Qt::LeftButton);
        QVERIFY(finished.wait(5000));
        QCOMPARE(stripped(frames, QStringLiteral("姓名：")), names);

        auto *label = child<QLabel>(d, "label");
        QCOMPARE(label->text(), QStringLiteral("姓名：王五"));
        for (const QString &name : names) {
            label->setText(QStringLiteral("姓名：") + name);
            QLabel plain(QStringLiteral("姓名：") + name);
            plain.setTextFormat(Qt::PlainText);
            plain.setFont(label->font());
            QCOMPARE(label->sizeHint().width() - plain.sizeHint().width(),
                     label->contentsMargins().left() + label->contentsMargins().right()
                         - plain.contentsMargins().left() - plain.contentsMargins().right());
        }
    }

    void longNamesShowWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short: the form's 20 pt") << QStringLiteral("张三") << true;
        QTest::newRow("transliterated") << QStringLiteral("阿卜杜热合曼·买买提艾力") << true;
        QTest::newRow("English") << QStringLiteral("Christopher Montgomery") << true;
        QTest::newRow("a line that is no name") << QString(QStringLiteral("一二三四五六七八九十")).repeated(6)
                                                << false;
    }

    // The drawn name stands inside the big label on the screen, its ends
    // clear of the border: in the form's font where it fits, else smaller,
    // and cut with "…" only where even a small font cannot hold it.
    void longNamesShowWhole()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        Dialog d;
        shown(d);
        QVERIFY(d.importFile(writeFile(QStringLiteral("one.txt"), name.toUtf8() + '\n')));
        QTest::mouseClick(child<QRadioButton>(d, "radioButton_2"), Qt::LeftButton);
        QSignalSpy finished(d.draw(), &RollCallDraw::finished);
        QTest::mouseClick(child<QPushButton>(d, "begin"), Qt::LeftButton);
        QVERIFY(finished.wait(5000));

        auto *label = child<QLabel>(d, "label");
        const QString drawn = QStringLiteral("姓名：") + name;
        if (whole) {
            QCOMPARE(label->text(), drawn);
        } else {
            QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
            QVERIFY(drawn.startsWith(label->text().chopped(1)));
        }
        if (name == QStringLiteral("张三"))
            QCOMPARE(label->font().pointSize(), 20);

        // The text's blue on the screen, column by column.
        const QPoint origin = label->mapToGlobal(QPoint(0, 0));
        const qreal ratio = label->devicePixelRatioF();
        QImage screen;
        int first = -1, last = -1;
        QTRY_VERIFY_WITH_TIMEOUT((screen = Screen::grab(QRect(origin, label->size())),
                                  first = -1, last = -1,
                                  [&] {
                                      for (int x = 0; x < screen.width(); ++x)
                                          for (int y = 0; y < screen.height(); ++y) {
                                              const QRgb p = screen.pixel(x, y);
                                              if (qBlue(p) > 200 && qRed(p) < 90 && qGreen(p) < 90) {
                                                  first = first < 0 ? x : first;
                                                  last = x;
                                              }
                                          }
                                      return first >= 0;
                                  }()),
                                 5000);
        const int edge = qRound(3 * ratio);
        QVERIFY2(first >= edge && last < screen.width() - edge,
                 qPrintable(QStringLiteral("text from column %1 to %2 of %3").arg(first).arg(last).arg(screen.width())));
    }

    void longClassNameShowsTheSuccess_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // empty: shortened
        QTest::newRow("short: the form's 12 pt") << QStringLiteral("三年级2班.txt")
                                                 << QStringLiteral("三年级2班数据导入成功，开始点名吧！");
        // As schools name their lists; the message stays whole.
        QTest::newRow("a school's file name") << QStringLiteral("2024-2025学年第一学期高一3班学生名单.txt")
                                              << QString();
    }

    // The row under the big label says the list came in, beside its button
    // and whole within the window, however long the class name.
    void longClassNameShowsTheSuccess()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        Dialog d;
        shown(d);
        QTest::mouseClick(child<QRadioButton>(d, "radioButton_2"), Qt::LeftButton);
        QVERIFY(d.importFile(writeFile(file, "张三\n李四\n")));
        auto *label = child<QLabel>(d, "label_3");
        auto *button = child<QPushButton>(d, "loadData");
        const QString message = QStringLiteral("数据导入成功，开始点名吧！");
        QVERIFY2(label->text().endsWith(message), qPrintable(label->text()));
        if (!expected.isEmpty()) {
            QCOMPARE(label->text(), expected);
            QCOMPARE(label->font().pointSize(), 12);
        }

        // The text's dark pixels on the screen, left of the button: as wide
        // as the whole text (less its last glyph, whose right side is empty)
        // and clear of the button, which stands whole in the window; read
        // once the row is laid out anew for the text.
        const qreal ratio = label->devicePixelRatioF();
        const QFontMetrics metrics(label->font());
        const int least = qRound((metrics.horizontalAdvance(label->text()) - metrics.horizontalAdvance(QChar(0xFF01)))
                                 * ratio);
        QImage screen;
        int first = -1, last = -1;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                const QPoint rowStart(d.mapToGlobal(QPoint(0, 0)).x(), label->mapToGlobal(QPoint(0, 0)).y());
                const int buttonStart = button->mapToGlobal(QPoint(0, 0)).x();
                screen = Screen::grab(QRect(rowStart, QSize(buttonStart - rowStart.x(), label->height())));
                first = last = -1;
                for (int x = 0; x < screen.width(); ++x)
                    for (int y = 0; y < screen.height(); ++y)
                        if (qGray(screen.pixel(x, y)) < 60) {
                            first = first < 0 ? x : first;
                            last = x;
                        }
                return button->geometry().right() < d.width() && first >= 0 && last - first + 1 >= least
                       && last < screen.width() - qRound(3 * ratio);
            }(),
            qPrintable(QStringLiteral("text from column %1 to %2 of %3, at least %4 wide; button to %5 of %6")
                           .arg(first)
                           .arg(last)
                           .arg(screen.width())
                           .arg(least)
                           .arg(button->geometry().right())
                           .arg(d.width())),
            5000);
    }

    void reimportDuringDraw_data()
    {
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QString>("last");
        QTest::newRow("shorter list") << QByteArray("甲\n乙\n") << "姓名：乙";
        QTest::newRow("empty list") << QByteArray() << "";
    }
    // The list is replaced under a running draw: the walk never reads past
    // the end of the list it finds at each step.
    void reimportDuringDraw()
    {
        QFETCH(QByteArray, replacement);
        QFETCH(QString, last);
        Dialog d;
        shown(d);
        QByteArray many;
        for (int i = 0; i < 40; ++i)
            many += "学生" + QByteArray::number(i) + '\n';
        QVERIFY(d.importFile(writeFile(QStringLiteral("many.txt"), many)));
        QTest::mouseClick(child<QRadioButton>(d, "radioButton_2"), Qt::LeftButton);
        QRandomGenerator random(seedDrawingAtLeast(30, 40));
        d.draw()->setRandomGenerator(&random);
        QSignalSpy frames(d.draw(), &RollCallDraw::frameShown);
        QSignalSpy finished(d.draw(), &RollCallDraw::finished);
        QTest::mouseClick(child<QPushButton>(d, "begin"), Qt::LeftButton);
        QTRY_VERIFY(frames.count() >= 3);
        d.importFile(writeFile(QStringLiteral("other.txt"), replacement));
        QVERIFY(finished.wait(10000));
        if (!last.isEmpty())
            QCOMPARE(child<QLabel>(d, "label")->text(), last);
        QVERIFY(frames.count() < 10);
    }

    void emptyListAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("importOffered");
        QTest::newRow("later") << QStringLiteral("稍后导入") << false;
        QTest::newRow("now") << QStringLiteral("马上导入") << true;
    }
    // Name mode without names: the box cannot be escaped; "马上导入" opens
    // the file dialog, whose choice is imported; no draw runs either way.
    void emptyListAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, importOffered);
        Dialog d;
        shown(d);
        const QString file = writeFile(QStringLiteral("class4.txt"), "赵六\r\n钱七\r\n");
        QTest::mouseClick(child<QRadioButton>(d, "radioButton_2"), Qt::LeftButton);
        QSignalSpy frames(d.draw(), &RollCallDraw::frameShown);

        bool escapeKeptBox = false;
        bool fileDialogSeen = false;
        QString title;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
            escapeKeptBox = box->isVisible();
            if (importOffered) {
                whenModal<QFileDialog>([&](QFileDialog *dialog) {
                    fileDialogSeen = true;
                    pick(dialog, file);
                });
            }
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == answer)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        QTest::mouseClick(child<QPushButton>(d, "begin"), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(title, QStringLiteral("温馨提醒！"));
        QVERIFY(escapeKeptBox);
        QCOMPARE(fileDialogSeen, importOffered);
        QCOMPARE(d.names().size(), importOffered ? 2 : 0);
        QVERIFY(!d.draw()->isRunning());
        QCOMPARE(frames.count(), 0);
    }

    void keepsOnTopButUnderItsOwnWindows_data()
    {
        QTest::addColumn<bool>("modalBox"); // else the tool tip of a hovered button
        QTest::newRow("modal box") << true;
        QTest::newRow("tool tip") << false;
    }
    // The window climbs back over other programs' windows, but never over
    // its own modal box or a tool tip it shows.
    void keepsOnTopButUnderItsOwnWindows()
    {
        QFETCH(bool, modalBox);
        Dialog d;
        shown(d);
        QWidget other;
        other.setGeometry(d.geometry());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        d.keepOnTopTimer()->stop();
        other.raise();
        QTRY_VERIFY(stackIndex(&other) > stackIndex(&d));
        d.keepOnTopTimer()->start();
        QTRY_VERIFY_WITH_TIMEOUT(stackIndex(&d) > stackIndex(&other), 3 * Dialog::keepOnTopMs + 2000);

        QMessageBox box(QMessageBox::Information, QStringLiteral("温馨提示"), QStringLiteral("x"),
                        QMessageBox::Ok, &d);
        QPointer<QWidget> own;
        if (modalBox) {
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            box.raise();
            own = &box;
        } else {
            d.activateWindow(); // tool tips show in the active window
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QTest::mouseMove(child<QPushButton>(d, "begin"));
            QTRY_VERIFY_WITH_TIMEOUT((own = visibleToolTip()), 5000);
            QCOMPARE(qobject_cast<QLabel *>(own.data())->text(), QStringLiteral("启动随机点名"));
        }
        QTRY_VERIFY(own && stackIndex(own) > stackIndex(&d));
        QTest::qWait(3 * Dialog::keepOnTopMs);
        QVERIFY(own && own->isVisible());
        QVERIFY(stackIndex(own) > stackIndex(&d));
        box.close();
    }

    // A window that bypasses the window manager (a capture over the whole
    // screen, a menu) stays above the window, as under any window manager,
    // however often the window climbs back over the others.
    void staysUnderAWindowThatBypassesTheWindowManager()
    {
        Dialog d;
        shown(d);
        QWidget overlay(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        overlay.setGeometry(d.frameGeometry().adjusted(-20, -20, 20, 20));
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        overlay.raise();
        QTRY_VERIFY(stackIndex(&overlay) > stackIndex(&d));
        // Counted after the window's own climb, which runs first.
        QSignalSpy climbs(d.keepOnTopTimer(), &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(climbs.count() >= 3, 3 * Dialog::keepOnTopMs + 5000);
        QVERIFY(stackIndex(&overlay) > stackIndex(&d));
    }

    // A file that cannot be read is named in an error box over the window.
    void importFailureIsShown()
    {
        Dialog d;
        shown(d);
        const QString file = writeFile(QStringLiteral("broken.xlsx"), "PK\x03\x04 not really a zip");
        QTest::mouseClick(child<QRadioButton>(d, "radioButton_2"), Qt::LeftButton);
        QString message;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            pick(dialog, file);
            whenModal<QMessageBox>([&](QMessageBox *box) {
                message = box->windowTitle() + box->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
        });
        QTest::mouseClick(child<QPushButton>(d, "loadData"), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(message.startsWith(QStringLiteral("错误提示：")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("broken.xlsx")), qPrintable(message));
        QVERIFY(d.names().isEmpty());
        QCOMPARE(child<QLineEdit>(d, "lineEdit")->text(), QStringLiteral("0"));
        QCOMPARE(d.currentClassSize(), 50);
    }

    // The window may go while its animation runs.
    void closedDuringDraw()
    {
        auto *d = new Dialog;
        shown(*d);
        QTest::mouseClick(child<QPushButton>(*d, "begin"), Qt::LeftButton);
        QVERIFY(d->draw()->isRunning());
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        delete d;
        QTest::qWait(3 * RollCallDraw::stepMs);
    }

    void soundResource_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("the chime") << RollCallSound::defaultSource().toString() << true;
        QTest::newRow("relative resource") << "qrc:res/ganga.wav" << false;
        QTest::newRow("missing") << "qrc:/res/nothing.wav" << false;
        QTest::newRow("not a wav")
            << QUrl::fromLocalFile(writeFile(QStringLiteral("fake.wav"), "RIFF....WAVEjunk")).toString()
            << false;
    }
    void soundResource()
    {
        QFETCH(QString, url);
        QFETCH(bool, loaded);
        RollCallSound sound{QUrl(url)};
        QCOMPARE(sound.isLoaded(), loaded);
        if (loaded) {
            QCOMPARE(sound.source(), QUrl(url));
            sound.play(); // with no audio device: silent, and returns at once
            QVERIFY(sound.status() != QSoundEffect::Error);
        }
    }
};

QTEST_MAIN(TestRollCall)
#include "tst_rollcall.moc"
