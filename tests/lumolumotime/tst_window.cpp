#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSpinBox>
#include <QTextLayout>
#include <QtTest>

#include "MyTest.h"
#include "TimerKit.h"

using namespace TimerKit;

// The window under real X input: it bypasses the window manager, so focus
// and stacking are its own business. Built twice: for the bare X server and
// for a display that openbox manages from before the test starts.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void timeUpBoxAboveWithKeyboard()
    {
        QWidget other;
        other.setGeometry(0, 0, 600, 400);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(stackPosition(&w) > stackPosition(&other));
        auto *spin = w.findChild<QSpinBox *>(QStringLiteral("spinBox"));
        spin->setValue(1);
        QTest::mouseClick(button(w, "begin"), Qt::LeftButton);

        bool above = false;
        bool closedByKey = false;
        BoxWatch watch([&](QMessageBox *box) {
            above = QTest::qWaitFor([&] {
                return stackPosition(box) > stackPosition(&w) && stackPosition(box) > stackPosition(&other);
            }, 3000);
            // Return typed on the X server reaches whoever holds the focus.
            closedByKey = run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")})
                && QTest::qWaitFor([box] { return !box->isVisible(); }, 3000);
        });
        for (int i = 0; i < 61; ++i)
            w.onTimerTimeout();

        QCOMPARE(watch.boxes, 1);
        QVERIFY(watch.active);
        QVERIFY(above);
        QVERIFY(closedByKey);
        QCOMPARE(watch.forced, 0);
        QCOMPARE(button(w, "begin")->text(), QStringLiteral("开始"));
        // Back above the other windows once the box is gone.
        QTRY_VERIFY(stackPosition(&w) > stackPosition(&other));
    }

    void spinBoxTakesKeysWhenClicked()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit other;
        other.setGeometry(600, 400, 300, 40);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(xFocus(), other.winId());

        auto *spin = w.findChild<QSpinBox *>(QStringLiteral("spinBox"));
        QCOMPARE(spin->value(), 3);
        QVERIFY(realClick(spin));
        QTRY_VERIFY(w.isActiveWindow());
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")}));
        QTRY_COMPARE(spin->value(), 4);
        QVERIFY(other.text().isEmpty());
    }

    // The setting row shows while the pointer is over the window; the left
    // button on the clock drags the window.
    void hoverAndDrag()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *setting = w.findChild<QWidget *>(QStringLiteral("setting"));
        auto *clock = w.findChild<QWidget *>(QStringLiteral("clock"));
        QVERIFY(setting->isVisible());

        const auto moveTo = [](QPoint p) {
            return run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        };
        const QPoint grip = clock->mapToGlobal(QPoint(20, 10));
        QVERIFY(moveTo(grip));
        QVERIFY(moveTo(w.frameGeometry().bottomRight() + QPoint(200, 200)));
        QTRY_VERIFY(!setting->isVisible());
        QVERIFY(moveTo(grip));
        QTRY_VERIFY(setting->isVisible());

        const QPoint start = w.pos();
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(moveTo(grip + QPoint(15, 10)));
        QVERIFY(moveTo(grip + QPoint(40, 25)));
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_COMPARE(w.pos(), start + QPoint(40, 25));
    }

    void chineseGlyphs_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("begin") << "begin";
        QTest::newRow("close") << "close";
        QTest::newRow("checkBox") << "checkBox";
    }

    // Every character of the texts is drawn from a font that has it (the
    // forms ask for "宋体", which Debian substitutes).
    void chineseGlyphs()
    {
        QFETCH(QString, widget);
        MyTest w;
        auto *button = w.findChild<QAbstractButton *>(widget);
        QVERIFY(button);
        QTextLayout layout(button->text(), button->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun &glyphRun : layout.glyphRuns()) {
            for (quint32 index : glyphRun.glyphIndexes()) {
                QVERIFY2(index != 0, qPrintable(glyphRun.rawFont().familyName()));
                ++glyphs;
            }
        }
        QCOMPARE(glyphs, button->text().size());
    }
};

int main(int argc, char **argv)
{
#ifdef TIMER_UNDER_OPENBOX
    WindowManager manager;
    if (!manager.start())
        return 2;
#endif
    QApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window.moc"
