// The commands on the selected shapes, worked with real clicks and keys:
// the edit bar placed beside the selection, each of its buttons, the
// attribute panel (opening it changes nothing; each change touches only the
// selection and is one undo step that brings back exactly what was there),
// and the unlock buttons of locked shapes, which outlive their shapes
// safely. A compositor runs, as on the teacher's screen.
#include <QtTest>

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QUndoStack>

#include "DesktopSession.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "Helper.h"
#include "ItemEditing.h"
#include "MenuKit.h"
#include "PageKit.h"
#include "ShapeState.h"
#include "itemAttr.h"
#include "itemEditTool.h"

#include "../panels/PanelTestSupport.h"
#include "ScreenPixels.h"
#include "XDoTool.h"

#include <memory>

using namespace MenuKit;
using PageKit::shapeCount;

namespace {

constexpr int kGroupType = QGraphicsItem::UserType + 8;
const QRect leftBox(200, 150, 200, 150);
const QRect rightBox(600, 150, 200, 150);
const QRect lowBox(300, 700, 200, 150);

QList<QGraphicsItem *> shapesOf(const DrawScene *page)
{
    QList<QGraphicsItem *> shapes;
    for (QGraphicsItem *item : page->items()) {
        if (!item->parentItem() && isShape(item))
            shapes << item;
    }
    return shapes;
}

// The box's area on the screen with a margin for the pen.
QRect areaOf(const QRect &box)
{
    return box.adjusted(-12, -12, 12, 12);
}

} // namespace

class TestItemEditing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;
    QTemporaryDir folder;
    // The desktop shows through the window, as the teacher's screen does.
    CompositingManager compositor;
    Desktop desktop{Qt::white};

    DrawScene *page() const { return w->currentScene(); }
    itemEditTool *bar() const { return w->itemEditing()->editBar(); }
    itemAttr *panel() const { return w->itemEditing()->attributePanel(); }
    template <typename T>
    T *panelChild(const char *name) const
    {
        return panel()->findChild<T *>(QLatin1String(name));
    }
    QPushButton *barButton(const char *name) const
    {
        return bar()->findChild<QPushButton *>(QLatin1String(name));
    }

    // A rectangle drawn with the pen over `box`, filled or as an outline.
    QGraphicsItem *draw(const QRect &box, const QColor &colour, bool filled)
    {
        PenState pen = w->pen();
        pen.type = QStringLiteral("rectangle");
        pen.color = colour;
        pen.size = 6;
        pen.alpha = 255;
        pen.hollow = !filled;
        w->setPen(pen);
        w->doAction(QStringLiteral("penBtn"));
        const QList<QGraphicsItem *> before = shapesOf(page());
        const int steps = page()->undoStack()->index();
        const QPoint middle = box.center();
        if (!XDoTool::press(box.topLeft()) || !XDoTool::moveTo(middle) || !XDoTool::release(box.bottomRight())
            || !QTest::qWaitFor([&] { return page()->undoStack()->index() == steps + 1; }, 10000))
            return nullptr;
        for (QGraphicsItem *item : shapesOf(page())) {
            if (!before.contains(item))
                return item;
        }
        return nullptr;
    }

    // The select tool, and a real click on the shape's left edge.
    bool select(const QRect &box)
    {
        w->doAction(QStringLiteral("selectBtn"));
        return clickAt(QPoint(box.left(), box.center().y()))
            && QTest::qWaitFor([this] { return mapped(bar()); }, 10000);
    }

    bool selectBoth()
    {
        w->doAction(QStringLiteral("selectBtn"));
        const QPoint from = leftBox.topLeft() - QPoint(60, 60);
        const QPoint to = rightBox.bottomRight() + QPoint(60, 60);
        return XDoTool::press(from) && XDoTool::moveTo(to) && XDoTool::release(to)
            && QTest::qWaitFor([this] { return page()->selectedItems().size() == 2 && mapped(bar()); }, 10000);
    }

    bool press(const char *button)
    {
        QPushButton *b = barButton(button);
        return b && b->isVisible() && clickAt(centreOf(b));
    }

    // Escape on the panel, which a press on it gives the keyboard.
    bool closePanel()
    {
        return clickAt(centreOf(panelChild<QWidget>("label"))) && QTest::qWaitFor([this] {
                   return panel()->isActiveWindow();
               }, 5000)
            && keys({"Escape"}) && QTest::qWaitFor([this] { return !mapped(panel()); }, 5000);
    }

    // What the page holds of the area, drawn off the screen over white.
    QImage held(const QRect &area) const
    {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QGraphicsView *view = w->view();
        const QPolygonF source = view->mapToScene(view->viewport()->mapFromGlobal(area.topLeft()).x(),
                                                  view->viewport()->mapFromGlobal(area.topLeft()).y(),
                                                  area.width(), area.height());
        page()->render(&painter, QRectF(image.rect()), source.boundingRect());
        return image;
    }

    // What the screen shows of the shapes, with nothing selected, once it
    // shows what the page holds (the compositor catches up in its time).
    QImage shown(const QRect &box)
    {
        const QList<QGraphicsItem *> selection = page()->selectedItems();
        page()->clearSelection();
        QImage image;
        const bool settled = QTest::qWaitFor([&] {
            image = grab(areaOf(box));
            return Screen::differing(image, held(areaOf(box)), 100) == 0;
        }, 10000);
        for (QGraphicsItem *item : selection)
            item->setSelected(true);
        return settled ? image : QImage();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(compositor.start());
        QVERIFY(desktop.showOnScreen());
    }

    void init()
    {
        QVERIFY(XDoTool::moveTo(QPoint(1000, 600)));
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        w.reset();
    }

    // One shape in the upper half: the bar 10 pixels under it; one in the
    // lower half: 5 pixels over it; two: under the lower one, centred
    // between their facing edges.
    void editBarBesideTheSelection()
    {
        QGraphicsItem *a = draw(leftBox, Qt::red, true);
        QGraphicsItem *b = draw(rightBox, Qt::blue, true);
        QGraphicsItem *low = draw(lowBox, Qt::green, true);
        QVERIFY(a && b && low);

        QVERIFY(select(leftBox));
        QRectF r = a->mapRectToScene(a->boundingRect());
        QTRY_COMPARE(onServer(bar()), QRect(QPoint(int(r.center().x()) - bar()->width() / 2, int(r.bottom()) + 10),
                                            bar()->size()));
        QVERIFY(above(bar(), w.get()));

        QVERIFY(select(lowBox));
        r = low->mapRectToScene(low->boundingRect());
        QTRY_COMPARE(onServer(bar()).topLeft(),
                     QPoint(int(r.center().x()) - bar()->width() / 2, int(r.top()) - bar()->height() - 5));

        QVERIFY(selectBoth());
        const QRectF ra = a->mapRectToScene(a->boundingRect());
        const QRectF rb = b->mapRectToScene(b->boundingRect());
        const double middle = (rb.left() + ra.right()) / 2;
        QTRY_COMPARE(onServer(bar()).topLeft(),
                     QPoint(int(middle) - bar()->width() / 2, int(qMax(ra.bottom(), rb.bottom())) + 5));
        // Both can be grouped: the group button is there.
        QVERIFY(barButton("createGroup")->isVisible());

        // Nothing selected: no bar.
        QVERIFY(clickAt(QPoint(1000, 500)));
        QTRY_VERIFY(!mapped(bar()));
    }

    void deleteAndCopy()
    {
        QGraphicsItem *a = draw(leftBox, Qt::red, true);
        QVERIFY(a);
        const QImage before = shown(leftBox);
        const int steps = page()->undoStack()->count();

        QVERIFY(select(leftBox));
        QVERIFY(press("copyItem"));
        QTRY_COMPARE(shapeCount(page()), 2);
        QCOMPARE(page()->undoStack()->count(), steps + 1);
        QGraphicsItem *copy = page()->selectedItems().value(0);
        QVERIFY(copy && copy != a);
        const QPointF offset = copy->sceneBoundingRect().topLeft() - a->sceneBoundingRect().topLeft();
        QVERIFY2(qAbs(offset.x() - 10) <= 1 && qAbs(offset.y() - 10) <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        QCOMPARE(w->tools()->currentShapeId(), 0);
        // The copy shows 10 pixels right of and below the shape.
        QTRY_VERIFY(near(pixel(QPoint(leftBox.right() + 7, leftBox.center().y() + 40)), Qt::red, 40));

        QVERIFY(select(leftBox.translated(10, 10)));
        QVERIFY(press("deleteItem"));
        QTRY_COMPARE(shapeCount(page()), 1);
        QTRY_VERIFY(!mapped(bar()));
        QTRY_COMPARE(Screen::differing(shown(leftBox), before, 100), 0);
        w->doAction(QStringLiteral("undoBtn"));
        QTRY_COMPARE(shapeCount(page()), 2);
    }

    void groupAndUngroup()
    {
        QVERIFY(draw(leftBox, Qt::red, true));
        QVERIFY(draw(rightBox, Qt::blue, true));
        QVERIFY(selectBoth());
        QVERIFY(press("createGroup"));
        QTRY_COMPARE(shapeCount(page()), 1);
        QCOMPARE(shapesOf(page()).first()->type(), kGroupType);

        QVERIFY(select(leftBox));
        QTRY_VERIFY(barButton("breakGroup")->isVisible());
        QVERIFY(!barButton("createGroup")->isVisible());
        QVERIFY(press("breakGroup"));
        QTRY_COMPARE(shapeCount(page()), 2);
        for (const QGraphicsItem *shape : shapesOf(page()))
            QVERIFY(shape->type() != kGroupType);
    }

    void rotateAndSave()
    {
        QVERIFY(draw(leftBox, Qt::red, true));
        QVERIFY(select(leftBox));
        QVERIFY(press("rotateItem"));
        QTRY_COMPARE(w->tools()->currentShapeId(), 1);

        QVERIFY(select(leftBox));
        const QString path = folder.filePath(QStringLiteral("shape.png"));
        bool answered = false;
        PanelTest::whenModalDialog([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return;
            PanelTest::closeIfStillOpen(dialog);
            // Typed into the name field once it has the keyboard, and sent
            // only as typed whole.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            answered = name && QTest::qWaitFor([name] { return name->hasFocus(); }, 5000)
                && keys({"ctrl+a", "BackSpace"}) && QTest::qWaitFor([name] { return name->text().isEmpty(); }, 5000)
                && XDoTool::type(path, 20)
                && QTest::qWaitFor([name, path] { return name->text() == path; }, 5000) && keys({"Return"});
        });
        QVERIFY(press("saveItem"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
        QVERIFY(answered);
        QImage picture;
        QTRY_VERIFY(picture.load(path));
        // The shape and its pen, with a pixel round it.
        QVERIFY(picture.width() >= leftBox.width() && picture.width() <= leftBox.width() + 20);
        QVERIFY(count(picture, Qt::red, 20) > leftBox.width() * leftBox.height() / 2);
    }

    // A locked shape takes no click until its unlock button is pressed.
    void lockAndUnlock()
    {
        QGraphicsItem *a = draw(leftBox, Qt::red, true);
        QVERIFY(a);
        QVERIFY(select(leftBox));
        QVERIFY(press("lockItem"));
        QTRY_VERIFY(!mapped(bar()));
        QTRY_COMPARE(w->itemEditing()->unlockButtons().size(), 1);
        QPushButton *unlock = w->itemEditing()->unlockButtons().first();
        QVERIFY(!a->isSelected());

        w->doAction(QStringLiteral("selectBtn"));
        const QPointF before = a->pos();
        QVERIFY(XDoTool::exec({"mousemove", "--sync", "300", "220", "mousedown", "1"}));
        QVERIFY(XDoTool::exec({"mousemove", "--sync", "360", "260", "mouseup", "1"}));
        QVERIFY(clickAt(QPoint(300, 220)));
        QCoreApplication::processEvents();
        QVERIFY(!a->isSelected());
        QCOMPARE(a->pos(), before);

        QVERIFY(clickAt(centreOf(unlock)));
        QTRY_VERIFY(a->isSelected());
        QTRY_VERIFY(mapped(bar()));
        QTRY_VERIFY(w->itemEditing()->unlockButtons().isEmpty());
    }

    // The buttons of shapes that went (the page cleared; a drawing undone,
    // then forgotten when another was drawn) go or do nothing.
    void unlockButtonsOutliveTheirShapes()
    {
        QVERIFY(draw(leftBox, Qt::red, true));
        QVERIFY(select(leftBox));
        QVERIFY(press("lockItem"));
        QTRY_COMPARE(w->itemEditing()->unlockButtons().size(), 1);
        QPointer<QPushButton> first = w->itemEditing()->unlockButtons().first();
        w->doAction(QStringLiteral("clearBtn"));
        QTRY_VERIFY(first.isNull());
        // The page then asks the buttons about a double click.
        emit page()->sendUnlock();

        QVERIFY(draw(rightBox, Qt::blue, true));
        QVERIFY(select(rightBox));
        QVERIFY(press("lockItem"));
        QTRY_COMPARE(w->itemEditing()->unlockButtons().size(), 1);
        QPointer<QPushButton> second = w->itemEditing()->unlockButtons().first();
        w->doAction(QStringLiteral("undoBtn"));
        QTRY_COMPARE(shapeCount(page()), 0);
        // A new drawing drops the undone one for good.
        QVERIFY(draw(leftBox, Qt::green, true));
        emit page()->sendUnlock();
        QVERIFY(clickAt(centreOf(second)));
        QTRY_VERIFY(second.isNull());
        QCOMPARE(shapeCount(page()), 1);
    }

    // Whenever another page is shown, nothing of the page left stays over
    // it: neither the edit bar beside its selection nor the unlock button
    // of its locked shape, on the X server and on the screen. A page shown
    // again has its unlock button back; a document opened frees the pages
    // and their buttons.
    void pageChangeLeavesNothingOfThePageLeft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("new page") << "addSceneBtn";
        QTest::newRow("next page") << "nextBtn";
        QTest::newRow("document opened") << "open";
    }

    void pageChangeLeavesNothingOfThePageLeft()
    {
        QFETCH(QString, how);
        // One empty transparent page.
        const QString document = folder.filePath(QStringLiteral("empty.lumo"));
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helper width=\"1920\" height=\"1080\">\n"
                   "<scene scid=\"0\" width=\"1920\" height=\"1080\" sceneBgColor=\"#ffffff\" isTransparent=\"1\" "
                   "currentScene=\"1\"/>\n</helper>\n");
        file.close();
        if (how == QLatin1String("nextBtn")) {
            w->doAction(QStringLiteral("addSceneBtn"));
            w->doAction(QStringLiteral("prevBtn"));
            QCOMPARE(w->currentPage(), 0);
        }
        DrawScene *first = page();
        QGraphicsItem *locked = draw(leftBox, Qt::red, true);
        QVERIFY(locked);
        QVERIFY(select(leftBox));
        QVERIFY(press("lockItem"));
        QTRY_COMPARE(w->itemEditing()->unlockButtons().size(), 1);
        QPointer<QPushButton> unlock = w->itemEditing()->unlockButtons().first();
        const QRect buttonArea(unlock->mapToGlobal(QPoint(0, 0)), unlock->size());
        QVERIFY(draw(rightBox, Qt::blue, true));
        QVERIFY(select(rightBox));
        QVERIFY(mapped(bar()));

        if (how == QLatin1String("open"))
            QVERIFY(w->openFile(document));
        else
            w->doAction(how);
        QTRY_VERIFY(page() != first);
        QTRY_VERIFY(!mapped(bar()));
        QTRY_VERIFY(w->itemEditing()->unlockButtons().isEmpty());
        QTRY_COMPARE(Screen::differing(grab(buttonArea), held(buttonArea), 40), 0);
        if (how == QLatin1String("open")) {
            QTRY_VERIFY(!unlock);
            return;
        }

        w->doAction(QStringLiteral("prevBtn"));
        QTRY_COMPARE(page(), first);
        QTRY_COMPARE(w->itemEditing()->unlockButtons().size(), 1);
        QTRY_VERIFY(Screen::differing(grab(buttonArea), held(buttonArea), 40) > 0);
        QVERIFY(clickAt(centreOf(unlock)));
        QTRY_VERIFY(locked->isSelected());
        QTRY_VERIFY(mapped(bar()));
    }

    // Opening the panel on two shapes of different colours fills it from
    // the first and changes neither shape nor the undo history.
    void openingThePanelChangesNothing()
    {
        QVERIFY(draw(leftBox, Qt::red, false));
        QVERIFY(draw(rightBox, QColor(0, 0, 255), true));
        const QImage left = shown(leftBox);
        const QImage right = shown(rightBox);
        const int steps = page()->undoStack()->count();
        QVERIFY(selectBoth());
        QVERIFY(press("editItem"));
        QTRY_VERIFY(mapped(panel()));
        QTRY_COMPARE(onServer(panel()).topLeft(), QPoint(bar()->x(), bar()->y() + bar()->height() + 5));
        QVERIFY(above(panel(), w.get()));
        QCOMPARE(page()->undoStack()->count(), steps);
        QCOMPARE(Screen::differing(shown(leftBox), left, 100), 0);
        QCOMPARE(Screen::differing(shown(rightBox), right, 100), 0);
        QCOMPARE(panelChild<QLineEdit>("penSizeLineEdit")->text(), QStringLiteral("6"));
        QVERIFY(panelChild<QSlider>("alphaSlider")->value() == 255);
        QVERIFY(closePanel());
        QCOMPARE(page()->undoStack()->count(), steps);
    }

    // Each change of the panel touches only the selected shape, is one undo
    // step however many values it passed through, and its undo brings back
    // exactly what the screen showed; a filled shape gets its old self back.
    void changesAreOneUndoStep_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("filled");
        for (bool filled : {false, true}) {
            const char *kind = filled ? " filled" : " outline";
            for (const char *change : {"alpha", "size", "colour", "border"})
                QTest::newRow(qPrintable(QLatin1String(change) + QLatin1String(kind))) << QString::fromLatin1(change)
                                                                                      << filled;
        }
    }

    void changesAreOneUndoStep()
    {
        QFETCH(QString, change);
        QFETCH(bool, filled);
        QGraphicsItem *a = draw(leftBox, Qt::red, filled);
        QVERIFY(draw(rightBox, Qt::red, filled));
        QVERIFY(a);
        const QImage left = shown(leftBox);
        const QImage right = shown(rightBox);
        const int steps = page()->undoStack()->count();
        QVERIFY(select(leftBox));
        QVERIFY(press("editItem"));
        QTRY_VERIFY(mapped(panel()));

        if (change == QLatin1String("alpha")) {
            // The handle dragged from the right end to the left end.
            QSlider *alpha = panelChild<QSlider>("alphaSlider");
            const QPoint from = alpha->mapToGlobal(QPoint(alpha->width() - 4, alpha->height() / 2));
            const QPoint to = alpha->mapToGlobal(QPoint(0, alpha->height() / 2)) - QPoint(20, 0);
            QVERIFY(XDoTool::press(from));
            for (int x = from.x() - 10; x > to.x(); x -= 10)
                QVERIFY(XDoTool::moveTo(QPoint(x, from.y())));
            QVERIFY(XDoTool::exec({"mouseup", "1"}));
            QTRY_COMPARE(alpha->value(), 30);
        } else if (change == QLatin1String("size")) {
            // Typed digit by digit: "1", then "15".
            QLineEdit *size = panelChild<QLineEdit>("penSizeLineEdit");
            QVERIFY(clickAt(centreOf(size)));
            QTRY_VERIFY(size->hasFocus());
            QVERIFY(keys({"End", "BackSpace", "BackSpace", "1", "5"}));
            QTRY_COMPARE(panelChild<QSlider>("penSizeSlider")->value(), 15);
        } else if (change == QLatin1String("colour")) {
            bool clicked = false;
            PanelTest::whenModalDialog([&](QWidget *dialog) {
                auto *colours = qobject_cast<QColorDialog *>(dialog);
                if (!colours)
                    return;
                PanelTest::closeIfStillOpen(dialog);
                const bool active = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 5000);
                colours->setCurrentColor(QColor(0, 0, 255));
                QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                clicked = active && clickAt(centreOf(ok));
            });
            QVERIFY(clickAt(centreOf(panelChild<QPushButton>("penColorBtn"))));
            QTRY_VERIFY(clicked);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        } else {
            QComboBox *border = panelChild<QComboBox>("lineTypeCombo");
            QVERIFY(clickAt(centreOf(border)));
            QTRY_VERIFY(border->view()->isVisible());
            QVERIFY(keys({"Down", "Return"}));
            QTRY_COMPARE(border->currentIndex(), 1);
        }
        QTRY_COMPARE(page()->undoStack()->count(), steps + 1);
        QVERIFY(closePanel());

        const QImage changed = shown(leftBox);
        QVERIFY2(Screen::differing(changed, left, 100) > 100, qPrintable(QString::number(Screen::differing(changed, left, 100))));
        QCOMPARE(Screen::differing(shown(rightBox), right, 100), 0);
        if (change == QLatin1String("colour"))
            QVERIFY(count(changed, QColor(0, 0, 255), 30) > 100);
        // An outline keeps its shape object; a filled shape is a new one.
        QCOMPARE(shapesOf(page()).contains(a), !filled);

        w->doAction(QStringLiteral("undoBtn"));
        QTRY_COMPARE(Screen::differing(shown(leftBox), left, 100), 0);
        QCOMPARE(Screen::differing(shown(rightBox), right, 100), 0);
        QVERIFY(shapesOf(page()).contains(a));
        QCOMPARE(shapeCount(page()), 2);
        QCOMPARE(page()->undoStack()->count(), steps + 1);
        QCOMPARE(page()->undoStack()->index(), steps);
        w->doAction(QStringLiteral("redoBtn"));
        QTRY_COMPARE(Screen::differing(shown(leftBox), changed, 100), 0);
    }

    // Filling an outline and emptying it again, each one undo step.
    void fillingIsOneUndoStep()
    {
        QGraphicsItem *a = draw(leftBox, Qt::red, false);
        QVERIFY(a);
        const QImage outline = shown(leftBox);
        const int steps = page()->undoStack()->count();
        QVERIFY(select(leftBox));
        QVERIFY(press("editItem"));
        QTRY_VERIFY(mapped(panel()));
        QVERIFY(clickAt(centreOf(panelChild<QWidget>("isFillbox"))));
        QTRY_COMPARE(page()->undoStack()->count(), steps + 1);
        QVERIFY(closePanel());
        QTRY_VERIFY(count(shown(leftBox), Qt::red, 30) > leftBox.width() * leftBox.height() / 2);
        w->doAction(QStringLiteral("undoBtn"));
        QTRY_COMPARE(Screen::differing(shown(leftBox), outline, 100), 0);
        QVERIFY(shapesOf(page()).contains(a));
    }

    // A group is taken apart for the panel and put together again when
    // the panel closes.
    void groupIsEditedMemberByMember()
    {
        QVERIFY(draw(leftBox, Qt::red, false));
        QVERIFY(draw(rightBox, Qt::red, false));
        QVERIFY(selectBoth());
        QVERIFY(press("createGroup"));
        QTRY_COMPARE(shapeCount(page()), 1);
        QVERIFY(select(leftBox));
        QVERIFY(press("editItem"));
        QTRY_VERIFY(mapped(panel()));
        QCOMPARE(shapeCount(page()), 2);
        QCOMPARE(page()->selectedItems().size(), 2);
        QVERIFY(closePanel());
        QTRY_COMPARE(shapeCount(page()), 1);
        QCOMPARE(shapesOf(page()).first()->type(), kGroupType);
    }
};

QTEST_MAIN(TestItemEditing)
#include "tst_itemediting.moc"
