#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include "FakeClick.h"
#include "XDoTool.h"

#include <cstdio>

// Started with --window, the test binary shows a window with a button in a
// process of its own and prints every click it gets.
class ReportingWindow : public QWidget
{
public:
    ReportingWindow()
    {
        auto *button = new QPushButton(QStringLiteral("OK"), this);
        button->setGeometry(50, 50, 200, 80);
        connect(button, &QPushButton::clicked, [] { say("clicked"); });
    }

    static void say(const char *text)
    {
        fputs(text, stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        say(e->button() == Qt::LeftButton ? "window left" : "window other");
    }
};

class TestFakeClick : public QObject
{
    Q_OBJECT

private:
private slots:
    void clicksOnceWhereThePointerIs_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QByteArray>("expected");
        // The window sits at (100, 100), its button 50 pixels in.
        QTest::newRow("on the button") << QPoint(250, 190) << QByteArray("clicked\nwindow other\n");
        QTest::newRow("beside the button") << QPoint(120, 120)
                                           << QByteArray("window left\nwindow other\n");
    }

    void clicksOnceWhereThePointerIs()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QByteArray, expected);
        QProcess window;
        window.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window")});
        QVERIFY(window.waitForStarted());
        QVERIFY(window.waitForReadyRead(10000));
        QCOMPARE(window.readAll(), QByteArray("ready\n"));

        QVERIFY(XDoTool::moveTo(pointer));
        QTRY_COMPARE(QCursor::pos(), pointer);
        QVERIFY(FakeClick::leftClick());
        // A right click after it shows that no second left click follows.
        QVERIFY(XDoTool::click(3));

        QByteArray said;
        QTRY_VERIFY((said += window.readAll()).endsWith("window other\n"));
        QCOMPARE(said, expected);
        QCOMPARE(QCursor::pos(), pointer); // the click did not move the pointer
        window.kill();
        window.waitForFinished();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--window") == 0) {
        ReportingWindow window;
        window.setGeometry(100, 100, 400, 300);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        ReportingWindow::say("ready");
        return app.exec();
    }
    TestFakeClick t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fakeclick.moc"
