#include <QtTest>
#include <QPushButton>

#include "EditPanelTestSupport.h"
#include "itemEditTool.h"

using namespace EditPanelTest;

namespace {

const char *const commands[] = {"deleteItem()", "copyItem()", "lockItem()", "rotateItem()",
                                "createGroup()", "breakGroup()", "editItem()", "saveItem()"};

} // namespace

class TestItemEditTool : public QObject
{
    Q_OBJECT

private:
    itemEditTool *bar = nullptr;

    QPushButton *button(const QString &name) const
    {
        return bar->findChild<QPushButton *>(name);
    }
    QStringList visibleButtons() const
    {
        QList<QPushButton *> shown;
        for (QPushButton *b : bar->findChildren<QPushButton *>()) {
            if (b->isVisible())
                shown << b;
        }
        std::sort(shown.begin(), shown.end(),
                  [](const QPushButton *a, const QPushButton *b) { return a->x() < b->x(); });
        QStringList names;
        for (const QPushButton *b : qAsConst(shown))
            names << b->objectName();
        return names;
    }

private slots:
    void init()
    {
        QCursor::setPos(QPoint(1500, 900));
        bar = new itemEditTool;
        bar->move(400, 300);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
    }
    void cleanup()
    {
        delete bar;
        bar = nullptr;
    }

    // Each of the eight buttons, clicked for real, emits its own command and
    // nothing else; the bar stays where it is.
    void buttonsEmitTheirCommand_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *command : commands) {
            const QByteArray name = QByteArray(command).chopped(2);
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void buttonsEmitTheirCommand()
    {
        QFETCH(QString, button);
        bar->showCreateGroup(true);
        bar->showBreakGroup(true);
        QList<QSignalSpy *> spies;
        for (const char *command : commands)
            spies << new QSignalSpy(bar, QByteArray("2") + command);

        // Once the bar has been drawn with all eight.
        QTRY_VERIFY(inkPixels(Screen::grab(this->button(button))) > 20);
        QVERIFY(tap(this->button(button)));
        QVERIFY(tap(this->button(button)));

        for (int i = 0; i < spies.size(); ++i) {
            const bool mine = QByteArray(commands[i]) == button.toLatin1() + "()";
            QCOMPARE(spies.at(i)->count(), mine ? 2 : 0);
        }
        qDeleteAll(spies);
        QVERIFY(bar->isVisible());
    }

    // A new bar offers six commands; the group buttons come and go with the
    // page's word, in their places, and the bar fits its row.
    void groupButtonsFollowThePage()
    {
        const QStringList six = {"editItem", "saveItem", "copyItem",
                                 "rotateItem", "lockItem", "deleteItem"};
        QCOMPARE(visibleButtons(), six);
        const int narrow = bar->sizeHint().width();

        bar->showCreateGroup(true);
        bar->showCreateGroup(true);
        QTRY_COMPARE(visibleButtons(), (QStringList{"editItem", "saveItem", "copyItem",
                                                    "createGroup", "rotateItem", "lockItem",
                                                    "deleteItem"}));
        bar->showBreakGroup(true);
        QTRY_COMPARE(visibleButtons().size(), 8);
        QCOMPARE(visibleButtons().at(4), QStringLiteral("breakGroup"));
        QVERIFY(bar->width() > narrow);
        QCOMPARE(bar->width(), bar->sizeHint().width());

        bar->showCreateGroup(false);
        bar->showBreakGroup(false);
        bar->showBreakGroup(false);
        QTRY_COMPARE(visibleButtons(), six);
        QCOMPARE(bar->width(), narrow);
    }

    // Half transparent until the pointer comes over it; each time it
    // leaves, the bar says so. Coming over it takes the keyboard from the
    // program's own page.
    void enteringAndLeaving()
    {
        QWidget page;
        page.setGeometry(100, 600, 300, 200);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSignalSpy left(bar, &itemEditTool::activateScene);
        // The window keeps its opacity in 8 bits.
        const auto opacityIs = [this](qreal value) { return qAbs(bar->windowOpacity() - value) < 0.01; };
        QVERIFY(opacityIs(0.5));
        for (int round = 1; round <= 2; ++round) {
            QCursor::setPos(XDoTool::centreOf(bar));
            QTRY_VERIFY(bar->underMouse());
            QTRY_VERIFY(opacityIs(1.0));
            QTRY_VERIFY(bar->isActiveWindow());
            QCursor::setPos(QPoint(1500, 900));
            QTRY_COMPARE(left.count(), round);
            QVERIFY(opacityIs(0.5));
        }
    }

    // The window is cut to a rectangle with corners of radius 5, also
    // after it was resized: the backdrop shows in the corners.
    void roundedCorners_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as built") << QSize();
        QTest::newRow("resized") << QSize(240, 40);
    }

    void roundedCorners()
    {
        QFETCH(QSize, size);
        QWidget backdrop;
        backdrop.setStyleSheet(QStringLiteral("background: rgb(0, 200, 0);"));
        backdrop.setGeometry(350, 250, 400, 200);
        bar->hide();
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        if (size.isValid())
            bar->resize(size);
        QTRY_COMPARE(bar->mask().boundingRect(), bar->rect());

        const QRect outline(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const QColor green(0, 200, 0);
        QTRY_COMPARE(Screen::grab(QRect(outline.topLeft(), QSize(1, 1))).pixelColor(0, 0), green);
        const QPoint corners[] = {outline.topRight(), outline.bottomLeft(),
                                  outline.bottomRight()};
        for (const QPoint &corner : corners)
            QCOMPARE(Screen::grab(QRect(corner, QSize(1, 1))).pixelColor(0, 0), green);
        // Inside the corner's curve and along the edges, the bar itself.
        const QPoint inside[] = {outline.topLeft() + QPoint(3, 3),
                                 QPoint(outline.center().x(), outline.top()),
                                 QPoint(outline.left(), outline.center().y())};
        for (const QPoint &point : inside)
            QVERIFY(Screen::grab(QRect(point, QSize(1, 1))).pixelColor(0, 0) != green);
    }

    // The icons show on the screen, each its own picture.
    void screenShowsTheIcons()
    {
        bar->showCreateGroup(true);
        bar->showBreakGroup(true);
        QTRY_COMPARE(visibleButtons().size(), 8);
        QList<QImage> seen;
        for (const QString &name : visibleButtons()) {
            QPushButton *b = button(name);
            QVERIFY2(b->text().isEmpty(), qPrintable(name));
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(name));
            QVERIFY(b->width() <= 22 && b->height() <= 22);
            QVERIFY(hasRealGlyphs(b->toolTip(), b->font()));
            // Once the row has been drawn at its new width.
            QTRY_VERIFY2(inkPixels(Screen::grab(b)) > 20, qPrintable(name));
            const QImage shown = Screen::grab(b);
            QVERIFY2(!seen.contains(shown), qPrintable(name));
            seen << shown;
        }
        QCOMPARE(button("editItem")->toolTip(), QStringLiteral("编辑对象"));
        QCOMPARE(button("deleteItem")->toolTip(), QStringLiteral("删除对象"));
    }

    // Shown and passed over while another program holds the keyboard, the
    // bar leaves it there; its buttons still work.
    void keyboardStaysWithAnotherProgram_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("alone") << false;
        QTest::newRow("under openbox") << true;
    }

    void keyboardStaysWithAnotherProgram()
    {
        QFETCH(bool, windowManager);
        WindowManager manager;
        if (windowManager)
            QVERIFY(manager.start());
        bar->hide();
        OtherProgram other;
        QVERIFY(other.start(QStringLiteral("300x80+1400+100")));

        QSignalSpy copies(bar, &itemEditTool::copyItem);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QVERIFY(tap(button(QStringLiteral("copyItem"))));
        QCOMPARE(copies.count(), 1);
        XServer::sync();
        QCoreApplication::processEvents();
        QVERIFY(other.hasKeyboard());
        QVERIFY(!bar->isActiveWindow());
    }
};

QTEST_MAIN(TestItemEditTool)
#include "tst_itemedittool.moc"
