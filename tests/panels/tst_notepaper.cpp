#include <QtTest>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>

#include "NotePaper.h"
#include "PanelTestSupport.h"


namespace {

// What the main window puts on the box before it shows it.
const char *const kEditorStyle =
    "QTextEdit{font-size: %1px;color: %2;font:bold;border:1px dashed gray;"
    "background-color: rgba(100,100,150,30);}";

} // namespace

class TestNotePaper : public QObject
{
    Q_OBJECT

private:
    NotePaper *paper = nullptr;

    QTextEdit *editor() const
    {
        return paper->findChild<QTextEdit *>(QStringLiteral("noteContent"));
    }
    // Shows the box as the main window's text steps do, with the keyboard
    // focus in its editor.
    bool open(const QPoint &at, int size = 24, const QColor &colour = QColor(Qt::blue))
    {
        paper->setHtml(QString());
        paper->move(at);
        paper->setTextStyle(size, colour);
        paper->setStyleSheet(QString::fromLatin1(kEditorStyle).arg(size).arg(colour.name()));
        paper->show();
        if (!QTest::qWaitForWindowExposed(paper))
            return false;
        paper->activateEditor();
        return QTest::qWaitFor([this] {
            return QGuiApplication::focusWindow() == paper->windowHandle() && editor()->hasFocus();
        }, 5000);
    }
    // Real keys through the X server into whichever window has the focus;
    // a line break is the Return key.
    static bool type(const QString &text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0 && !XDoTool::key(QStringLiteral("Return")))
                return false;
            if (!lines.at(i).isEmpty()
                && !XDoTool::exec({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                                   QStringLiteral("--"), lines.at(i)}))
                return false;
        }
        return true;
    }
    // The caret, in the box's coordinates, lies inside the editor's
    // viewport and inside the box, and on the screen.
    void verifyCaretShown() const
    {
        const QTextEdit *e = editor();
        const QRect caret = e->cursorRect();
        QVERIFY2(e->viewport()->rect().contains(caret),
                 qPrintable(QStringLiteral("caret y %1..%2 outside viewport height %3")
                                .arg(caret.top()).arg(caret.bottom()).arg(e->viewport()->height())));
        const QRect caretInBox(e->viewport()->mapTo(paper, caret.topLeft()), caret.size());
        QVERIFY2(paper->rect().contains(caretInBox),
                 qPrintable(QStringLiteral("caret bottom %1 below box height %2")
                                .arg(caretInBox.bottom()).arg(paper->height())));
        const QRect caretOnScreen(paper->mapToGlobal(caretInBox.topLeft()), caret.size());
        QVERIFY(paper->screen()->geometry().contains(caretOnScreen));
    }

private slots:
    void init()
    {
        paper = new NotePaper;
        QCursor::setPos(QPoint(1800, 1000)); // away from the box
    }
    void cleanup()
    {
        delete paper;
        paper = nullptr;
    }

    void startsHiddenWithItsForm()
    {
        QVERIFY(!paper->isVisible());
        QCOMPARE(paper->size(), QSize(300, 230));
        QCOMPARE(editor()->geometry(), QRect(50, 50, 250, 60));
        QCOMPARE(editor()->placeholderText(), QStringLiteral("请输入文本内容..."));
        QVERIFY(!paper->textColor().isValid());
        const Qt::WindowFlags flags = paper->windowFlags();
        QVERIFY(flags.testFlag(Qt::X11BypassWindowManagerHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    }

    void typedTextTakesTheStyle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("storedSize");
        QTest::newRow("latin, small size raised to 20") << QStringLiteral("Hello, class 3!") << 12 << 20;
        QTest::newRow("chinese") << QStringLiteral("你好，同学们") << 36 << 36;
        QTest::newRow("mixed, two lines") << QStringLiteral("第1题\nx = 42") << 20 << 20;
    }
    void typedTextTakesTheStyle()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(int, storedSize);
        const QColor colour(200, 30, 40);
        QVERIFY(open(QPoint(300, 200), size, colour));
        QCOMPARE(paper->textSize(), storedSize);
        QCOMPARE(paper->textColor(), colour);

        QVERIFY(type(text));
        QTRY_COMPARE(paper->toPlainText(), text);

        QTextCursor cursor(editor()->document());
        cursor.movePosition(QTextCursor::End);
        const QTextCharFormat format = cursor.charFormat();
        QCOMPARE(format.fontPointSize(), qreal(storedSize));
        QCOMPARE(format.foreground().color(), colour);
        QCOMPARE(format.fontFamily(), QStringLiteral("Arial"));
    }

    void clicksAndFinishReport_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("where"); // in the box; (-1,-1): finishText
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("reports");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("right click beside the editor") << "abc" << QPoint(20, 20) << 3 << 1 << true;
        QTest::newRow("right click on the editor") << "abc" << QPoint(120, 70) << 3 << 1 << true;
        QTest::newRow("left click beside the editor") << "abc" << QPoint(20, 20) << 1 << 0 << true;
        QTest::newRow("finishText") << "abc" << QPoint(-1, -1) << 0 << 1 << false;
        QTest::newRow("finishText, nothing typed") << "" << QPoint(-1, -1) << 0 << 1 << false;
    }
    void clicksAndFinishReport()
    {
        QFETCH(QString, text);
        QFETCH(QPoint, where);
        QFETCH(int, button);
        QFETCH(int, reports);
        QFETCH(bool, shownAfter);
        const QColor colour(10, 120, 30, 200);
        QVERIFY(open(QPoint(400, 300), 28, colour));
        if (!text.isEmpty()) {
            QVERIFY(type(text));
            QTRY_COMPARE(paper->toPlainText(), text);
        }
        QSignalSpy reported(paper, &NotePaper::sendTextContent);
        if (where.x() < 0) {
            paper->finishText();
        } else {
            // A right click behind it marks when the click has been handled.
            QVERIFY(XDoTool::clickAt(paper->mapToGlobal(where), button));
            QVERIFY(XDoTool::clickAt(paper->mapToGlobal(QPoint(10, 10)), 3));
            QTRY_COMPARE(reported.count(), reports + 1);
            reported.removeLast();
        }
        QCOMPARE(reported.count(), reports);
        if (reports) {
            QCOMPARE(reported.first().at(0).toInt(), 28);
            QCOMPARE(reported.first().at(1).value<QColor>(), colour);
        }
        QCOMPARE(paper->isVisible(), shownAfter);
        QCOMPARE(paper->toPlainText(), text); // the main window reads it after the report
    }

    // Everything typed stays on screen: the editor grows with its text and
    // the box with the editor; near the bottom of the screen the editor
    // stops at the screen's edge and scrolls with the caret.
    void typedLinesStayVisible_data()
    {
        QTest::addColumn<int>("boxY");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("a few lines") << 100 << 3 << false;
        QTest::newRow("ten lines") << 100 << 10 << false;
        QTest::newRow("ten lines near the bottom") << 760 << 10 << true;
    }
    void typedLinesStayVisible()
    {
        QFETCH(int, boxY);
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QVERIFY(open(QPoint(200, boxY), 24));
        QStringList typed;
        for (int i = 1; i <= lines; ++i)
            typed << QStringLiteral("line %1").arg(i);
        QVERIFY(type(typed.join(QLatin1Char('\n'))));
        QTRY_COMPARE(paper->toPlainText(), typed.join(QLatin1Char('\n')));

        QTextEdit *e = editor();
        QVERIFY(!e->verticalScrollBar()->isVisible());
        QVERIFY(paper->width() >= 300);
        QVERIFY(paper->height() >= 230);
        verifyCaretShown();
        if (QTest::currentTestFailed())
            return;
        const QRect screen = paper->screen()->availableGeometry();
        if (scrolls) {
            QVERIFY(e->verticalScrollBar()->value() > 0);
            QVERIFY(paper->frameGeometry().bottom() <= screen.bottom());
            // Moved up where there is room, the whole text shows again.
            paper->move(200, 100);
            QCOMPARE(e->verticalScrollBar()->value(), 0);
            QCOMPARE(e->height(), qCeil(e->document()->size().height()) + 5);
            verifyCaretShown();
        } else {
            QCOMPARE(e->verticalScrollBar()->value(), 0);
            const int textHeight = qCeil(e->document()->size().height());
            QCOMPARE(e->height(), qMax(60, textHeight + 5));
            QVERIFY(paper->rect().contains(e->geometry()));
        }

        // Cleared for the next text, the box is back to its first size.
        paper->setHtml(QString());
        QCOMPARE(paper->size(), QSize(300, 230));
    }

    // Editing an existing text: its text goes in, the caret goes to its end
    // and typing carries on there.
    void editingContinuesAtTheEnd()
    {
        QVERIFY(open(QPoint(300, 300), 24));
        paper->setHtml(QStringLiteral("<p>first</p><p>second line</p>"));
        paper->moveCursorToEnd();
        const QTextCursor cursor = editor()->textCursor();
        QVERIFY(!cursor.hasSelection());
        QVERIFY(cursor.atEnd());
        QVERIFY(type(QStringLiteral(" 加")));
        QTRY_COMPARE(paper->toPlainText(), QStringLiteral("first\nsecond line 加"));
        verifyCaretShown();
        if (QTest::currentTestFailed())
            return;
    }

    // The synthesised click lands where the pointer is, in any window, not
    // at the point handed in.
    void clickLandsUnderThePointer()
    {
        QPushButton target(QStringLiteral("target"));
        target.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        target.setGeometry(900, 500, 120, 60);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QCursor::setPos(target.mapToGlobal(target.rect().center()));
        QTRY_VERIFY(target.underMouse());
        QSignalSpy clicked(&target, &QPushButton::clicked);
        QVERIFY(paper->clickAt(QPoint(10, 10)));
        QVERIFY(clicked.wait(5000));
        // A click of our own behind it shows that no second one came.
        QVERIFY(XDoTool::click(1));
        QTRY_COMPARE(clicked.count(), 2);
    }

    // Pointing at the box takes the keyboard back into its editor; leaving
    // it is reported.
    void pointerEntryTakesTheFocus()
    {
        QVERIFY(open(QPoint(300, 300)));
        QWidget other;
        other.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        other.setGeometry(900, 300, 200, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), other.windowHandle());

        QVERIFY(XDoTool::exec({QStringLiteral("mousemove"), QStringLiteral("450"), QStringLiteral("400")}));
        QTRY_COMPARE(QGuiApplication::focusWindow(), paper->windowHandle());
        QTRY_VERIFY(editor()->hasFocus());
        QVERIFY(type(QStringLiteral("ok")));
        QTRY_COMPARE(paper->toPlainText(), QStringLiteral("ok"));

        QSignalSpy left(paper, &NotePaper::leaveNotepaper);
        QVERIFY(XDoTool::exec({QStringLiteral("mousemove"), QStringLiteral("1500"), QStringLiteral("900")}));
        QVERIFY(left.wait(5000));
    }
};

// xdotool types a character missing from the keyboard map by binding it to
// a spare key for a moment; the program fetches the changed map only when
// the server's notice arrives, after the binding is gone, and sees no
// symbol. The Chinese characters the tests type are therefore bound to
// spare keys before the program connects, as a Chinese keyboard would.
static void bindKeys(const QString &characters)
{
    FILE *map = popen("xmodmap -pke", "r");
    if (!map)
        return;
    QList<int> spare;
    char line[512];
    while (fgets(line, sizeof line, map)) {
        const QString entry = QString::fromLocal8Bit(line).trimmed();
        const QStringList parts = entry.split(QLatin1Char('='));
        if (parts.size() == 2 && parts.at(1).trimmed().isEmpty())
            spare << parts.at(0).section(QLatin1Char(' '), -1, -1, QString::SectionSkipEmpty).toInt();
    }
    pclose(map);
    QString command = QStringLiteral("xmodmap");
    int used = 0;
    for (const QChar c : characters) {
        if (used == spare.size())
            break;
        const QString sym = QStringLiteral("U%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        command += QStringLiteral(" -e 'keycode %1 = %2 %2'").arg(spare.at(used++)).arg(sym);
    }
    if (used && std::system(command.toLocal8Bit().constData()) != 0)
        qWarning("could not bind the Chinese test keys");
}

int main(int argc, char **argv)
{
    bindKeys(QStringLiteral("你好，同学们第题加"));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestNotePaper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_notepaper.moc"
